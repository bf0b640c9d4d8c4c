// "Check my PC": why the keyboard might not work on this Windows, in plain
// sentences, and whether Repair can fix it. check_pc examines the
// installation; repair_pc registers the text service again in an elevated
// copy of the program, adds the keyboard and checks again; pc_report_text
// writes a list as a plain-text report.
//
// Synchronous and stateless; they block on the registry, on short child
// processes and, for the repair, on the elevation prompt and the elevated
// copy, so the page runs them inside tasks.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "app/src/system/system_access.h"
#include "core/src/base/json_fields.h"

namespace kiv::app {

struct Check {
  std::string status;  // "ok", "warn" or "fail"
  std::string title;
  std::string detail;
  bool repairable = false;
  bool operator==(const Check&) const = default;
};

// Four to seven lines: "Windows", "Kiv's keyboard", ["32-bit apps"],
// "Your keyboards", "Text input service", ["Windows security"],
// ["ESET antivirus"].
std::vector<Check> check_pc(SystemAccess& system);
// The check after the repair, headed by a "Repair" line when the elevated
// registration could not run or failed.
std::vector<Check> repair_pc(SystemAccess& system);
// "Kiv Keyboard {version} — Check my PC" and one "[status] title: detail"
// line per check, each ending in a line feed.
std::string pc_report_text(SystemAccess& system, std::span<const Check> checks);

// The Windows line's text from the values of the Windows key; for tests.
std::string windows_version_text(std::optional<uint32_t> major, const std::optional<std::string>& build,
                                 const std::optional<std::string>& product, const std::optional<std::string>& display,
                                 uint32_t* build_number);
// The version of the first "tsf-" folder on a library's path, from the
// file towards the root; none when there is none.
std::optional<std::string> library_version(std::string_view path);

}  // namespace kiv::app

// The page's form: the keys in byte order.
template <>
struct kiv::core::json::RecordTable<kiv::app::Check> {
  static constexpr std::string_view kName = "Check";
  static constexpr bool kStrictArray = true;
  static std::span<const FieldDef<kiv::app::Check>> fields();
};
