#include <istream>
#include <ostream>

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
  const std::optional<std::string> text = read_file_arg(path, io);
  if (!text) return 1;
  auto settings = core::read_settings(*text);
  if (!settings.ok()) {
    io.err << "The settings in " << path << " are not valid: " << settings.error().detail
           << ". The keyboard uses the default settings instead.\n";
    return 1;
  }
  io.out << core::write_settings(*settings, form_from(args)) << "\n";
  return 0;
}

}  // namespace kiv::tool
