// kivtool insights FILE: the insights report of an insights input.
#include <ostream>

#include <nlohmann/json.hpp>

#include "core/src/base/file_io.h"
#include "core/src/base/json.h"
#include "core/src/insights/insights.h"
#include "tools/kivtool/commands.h"

namespace kiv::tool {

int insights(Args args, Io io) {
  if (args.size() != 1) {
    io.err << "Usage: kivtool insights FILE\n";
    return 2;
  }
  const std::string_view path = args[0];
  core::FileText file = core::read_text_file(std::string(path));
  if (!file.ok()) {
    io.err << "Could not read " << path
           << (file.error == core::ReadError::Missing        ? ": the file does not exist.\n"
               : file.error == core::ReadError::NotUtf8      ? ": the file is not UTF-8 text.\n"
               : file.error == core::ReadError::AccessDenied ? ": access is denied.\n"
                                                             : ".\n");
    return 1;
  }
  auto input = core::read_insights_input(file.text);
  if (!input.ok()) {
    io.err << "The insights input in " << path << " is not valid: " << input.error().message
           << ".\n";
    return 1;
  }
  io.out << core::json::write(core::insights_report_json(core::insights_report(*input))) << "\n";
  return 0;
}

}  // namespace kiv::tool
