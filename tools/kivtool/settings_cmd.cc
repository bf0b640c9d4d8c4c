#include <istream>
#include <ostream>

#include "core/src/base/file_io.h"
#include "core/src/records/settings.h"
#include "tools/kivtool/commands.h"

namespace kiv::tool {

namespace {
core::json::Form form_from(Args args) {
  for (std::string_view a : args) {
    if (a == "--pretty") return core::json::Form::Pretty;
  }
  return core::json::Form::Compact;
}
}  // namespace

int settings_default(Args args, Io io) {
  io.out << core::write_settings(core::default_settings(), form_from(args)) << "\n";
  return 0;
}

int settings_check(Args args, Io io) {
  std::string_view path;
  for (std::string_view a : args) {
    if (a != "--pretty") path = a;
  }
  if (path.empty()) {
    io.err << "Usage: kivtool settings-check FILE [--pretty]\n";
    return 2;
  }
  core::FileText file = core::read_text_file(std::string(path));
  if (!file.ok()) {
    io.err << "Could not read " << path
           << (file.error == core::ReadError::Missing    ? ": the file does not exist.\n"
               : file.error == core::ReadError::NotUtf8  ? ": the file is not UTF-8 text.\n"
               : file.error == core::ReadError::AccessDenied ? ": access is denied.\n"
                                                         : ".\n");
    return 1;
  }
  auto settings = core::read_settings(file.text);
  if (!settings.ok()) {
    io.err << "The settings in " << path << " are not valid: " << settings.error().message
           << ". The keyboard uses the default settings instead.\n";
    return 1;
  }
  io.out << core::write_settings(*settings, form_from(args)) << "\n";
  return 0;
}

}  // namespace kiv::tool
