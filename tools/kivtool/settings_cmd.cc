/*
 * Prints settings as JSON, either the defaults or those read from a file. Both commands share one
 * option and write through the same function, so their output has the same form. Checking a file
 * means parsing it and writing the result back out; the file itself is not changed.
 */
#include <istream>
#include <ostream>

#include "core/src/records/settings.h"
#include "tools/kivtool/commands.h"
#include "tools/kivtool/options.h"

namespace kiv::tool {

namespace {

constexpr OptionSpec kSpecs[] = {{"pretty", false}};

// The switch carries no value, so its presence alone decides.
core::json::Form form_of(const Options& options) {
  return options.has("pretty") ? core::json::Form::Pretty : core::json::Form::Compact;
}

}  // namespace

int settings_default(Args args, Io io) {
  constexpr std::string_view kUsage = "Usage: kivtool settings-default [--pretty]\n";
  const std::optional<Options> parsed = parse_or_usage(args, kSpecs, kUsage, io);
  if (!parsed) return 2;
  if (!parsed->positional().empty()) {
    io.err << kUsage;
    return 2;
  }
  io.out << core::write_settings(core::default_settings(), form_of(*parsed)) << "\n";
  return 0;
}

int settings_check(Args args, Io io) {
  constexpr std::string_view kUsage = "Usage: kivtool settings-check FILE [--pretty]\n";
  const std::optional<Options> parsed = parse_or_usage(args, kSpecs, kUsage, io);
  if (!parsed) return 2;
  if (parsed->positional().size() != 1) {
    io.err << kUsage;
    return 2;
  }
  const std::string_view path = parsed->positional().front();
  const std::optional<std::string> text = read_file_arg(path, io);
  if (!text) return 1;
  // This reader reports an error instead of falling back to defaults, which is what lets the
  // command tell the person that the file is not valid.
  auto settings = core::read_settings(*text);
  if (!settings.ok()) {
    io.err << "The settings in " << path << " are not valid: " << settings.error().detail
           << ". The keyboard uses the default settings instead.\n";
    return 1;
  }
  // Writes the settings as they were parsed, not the text of the file, so spacing in the file does
  // not carry over.
  io.out << core::write_settings(*settings, form_of(*parsed)) << "\n";
  return 0;
}

}  // namespace kiv::tool
