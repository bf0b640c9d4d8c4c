/*
 * Turns command-line switches into four optional values and writes them as JSON through a field
 * table. Parsing has no error result: a switch without a usable value leaves its field empty.
 */
#include "app/src/shell/launch_options.h"

#include <charconv>

namespace kiv::app {

std::optional<uint64_t> parse_share(std::string_view value) {
  // from_chars accepts no plus sign, so one is removed here; a second, as in "++3", fails the
  // digit check.
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  uint64_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // Digits alone can still overflow: 18446744073709551616 sets an error here and gives none.
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return number;
}

LaunchOptions parse_launch_options(std::span<const std::string> args) {
  LaunchOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const size_t equals = arg.find('=');
    // Without "=", equals is npos and substr keeps the whole argument. "--text=a=b" splits at the
    // first "=", so the value is "a=b".
    const std::string_view name = std::string_view(arg).substr(0, equals);
    if (name != "--page" && name != "--tab" && name != "--text" && name != "--share") continue;
    std::optional<std::string> value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // Moving i on keeps the value from being read again as a switch.
      value = args[++i];
    }
    // A switch that ends the command line has no value, and so clears what an earlier occurrence
    // set.
    if (name == "--page") options.page = std::move(value);
    else if (name == "--tab") options.tab = std::move(value);
    else if (name == "--text") options.text = std::move(value);
    else options.share = value ? parse_share(*value) : std::nullopt;
  }
  return options;
}

std::string launch_options_to_json(const LaunchOptions& options) {
  return core::json::write_text(options);
}

}  // namespace kiv::app

namespace kiv::core::json {

std::span<const FieldDef<app::LaunchOptions>> RecordTable<app::LaunchOptions>::fields() {
  static const FieldDef<app::LaunchOptions> k[] = {
      field<&app::LaunchOptions::page>("page"),
      field<&app::LaunchOptions::tab>("tab"),
      field<&app::LaunchOptions::share>("share"),
      field<&app::LaunchOptions::text>("text"),
  };
  return k;
}

}  // namespace kiv::core::json
