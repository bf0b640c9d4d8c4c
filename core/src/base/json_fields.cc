#include "core/src/base/json_fields.h"

namespace kiv::core::json {

Error type_error(const Value& v, std::string_view expected) {
  return error_at("invalid type: " + describe(v) + ", expected " + std::string(expected), v.end);
}

Error depth_error(const Value& v) { return error_at("recursion limit exceeded", v.end); }

Error integer_range_error(const Value& v, std::string_view expected) {
  return error_at("invalid value: " + describe(v) + ", expected " + std::string(expected), v.end);
}

Error unknown_variant(const Value& v, std::string_view name, std::span<const std::string_view> names) {
  std::string message = "unknown variant `" + std::string(name) + "`, expected ";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) message += i + 1 == names.size() ? " or " : ", ";
    message += "`" + std::string(names[i]) + "`";
  }
  return error_at(message, v.end);
}

}  // namespace kiv::core::json
