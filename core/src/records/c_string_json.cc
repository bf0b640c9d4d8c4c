/*
 * Builds each JSON text as a std::string first, then passes it to into_c_string, whose bare
 * pointer goes straight to the caller.
 */
#include "core/src/records/c_string_json.h"

#include <nlohmann/json.hpp>

#include "core/src/base/c_string.h"
#include "core/src/base/json.h"

namespace kiv::core {

char* strings_json(std::span<const std::string> texts) {
  json::Writer writer;
  writer.begin_array();
  for (const std::string& text : texts) writer.string(text);
  writer.end_array();
  return into_c_string(writer.take());
}

char* json_value_c_string(const nlohmann::json& value) { return into_c_string(json::write(value)); }

}  // namespace kiv::core
