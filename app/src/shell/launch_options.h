// What the settings window is asked to show, read from a command line:
// "--page", "--tab", "--share" and "--text". The program does not check the
// values; the page interprets them. Answered by the command
// "launch_options" and sent with the event "navigate".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/src/base/json_fields.h"

namespace kiv::app {

struct LaunchOptions {
  std::optional<std::string> page;
  std::optional<std::string> tab;
  std::optional<uint64_t> share;  // a slide of the insights share sheet
  std::optional<std::string> text;

  bool operator==(const LaunchOptions&) const = default;
};

// One pass over the arguments after the program path. A switch takes the
// value after "=" in the same argument, else the next argument whatever it
// looks like; other arguments are skipped. A later occurrence replaces an
// earlier one.
LaunchOptions parse_launch_options(std::span<const std::string> args);

// "--share": an optional "+" and decimal digits, nothing else, at most
// 18446744073709551615.
std::optional<uint64_t> parse_share(std::string_view value);

// Compact JSON: the keys page, tab, share, text in that order, null when
// absent.
std::string launch_options_to_json(const LaunchOptions& options);

}  // namespace kiv::app

namespace kiv::core::json {

template <>
struct RecordTable<app::LaunchOptions> {
  static constexpr std::string_view kName = "LaunchOptions";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<app::LaunchOptions>> fields();
};

}  // namespace kiv::core::json
