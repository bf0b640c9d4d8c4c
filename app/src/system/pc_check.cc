/*
 * Examines the installation with one function per report line, each reading the registry or
 * running a Windows tool and returning a finished `Check`. The functions for optional lines return
 * none when there is nothing to tell the user. `repair_pc` builds on the same list: it decides
 * from a first check whether elevation is needed, adds the keyboard, then checks again from
 * scratch. No state is kept between calls, so the second list shows what Windows reports after the
 * repair.
 */
#include "app/src/system/pc_check.h"

#include <algorithm>
#include <charconv>

#include "app/src/online/version.h"
#include "app/src/system/keyboard_setup.h"
#include "app/src/system/probes.h"
#include "core/src/base/unicode.h"
#include "core/src/base/utf.h"

namespace kiv::app {

namespace {

constexpr std::string_view kWindowsKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr std::string_view kEsetKey = "SYSTEM\\CurrentControlSet\\Services\\ekrn";
// `repair_pc` recognises the line that needs no administrator by this title, so the line must be
// built from the same constant.
constexpr std::string_view kKeyboards = "Your keyboards";
constexpr uint32_t kFirstWindows10Build = 10240;
// Windows 11 also reports major version 10, so the build number is what tells the two apart.
constexpr uint32_t kFirstWindows11Build = 22000;

constexpr std::string_view kNotRegistered = "Not registered with Windows, so no app can use it.";

Check line(std::string_view status, std::string_view title, std::string detail, bool repairable) {
  return {std::string(status), std::string(title), std::move(detail), repairable};
}

// The whole text must be a decimal number that fits 32 bits, with one leading plus allowed:
// "+7601" gives 7601, while "22631x" and "99999999999" give 0. Since 0 is below every supported
// build, an unreadable number ends in a failed Windows line.
uint32_t build_number(const std::optional<std::string>& text) {
  if (!text) return 0;
  std::string_view digits = *text;
  // `from_chars` does not accept a plus sign itself.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  uint32_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Without the check of `end`, "22631x" would pass as 22631, because parsing stops quietly at the
  // first other character.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return 0;
  return number;
}

Check windows_line(SystemAccess& system) {
  uint32_t build = 0;
  std::string version;
  const Registry& registry = system.registry;
  if (core::Result<std::unique_ptr<RegKey>> key = registry.open(Hive::kLocalMachine, kWindowsKey, RegistryView::k64)) {
    // A missing value and one that does not read as text both give none.
    const auto text = [&](std::string_view name) -> std::optional<std::string> {
      const std::optional<core::RegistryValue> value = (*key)->value(name);
      return value ? core::registry_text(*value) : std::nullopt;
    };
    const std::optional<core::RegistryValue> major = (*key)->value("CurrentMajorVersionNumber");
    version = windows_version_text(major ? registry_number(*major) : std::nullopt, text("CurrentBuild"),
                                   text("ProductName"), text("DisplayVersion"), &build);
  } else {
    version = windows_version_text(std::nullopt, std::nullopt, std::nullopt, std::nullopt, &build);
  }
  // The build decides, not the name: major version 10 with an unreadable build reads "Windows 10
  // (build 0)" and still fails. Repair cannot change the Windows version, so neither outcome is
  // repairable.
  if (build < kFirstWindows10Build) return line("fail", "Windows", version + ". Kiv needs Windows 10 or 11.", false);
  return line("ok", "Windows", version + ", " + processor_architecture(system) + ".", false);
}

// The tests run from the most basic fault to the mildest, and the first that applies gives the
// line. The file is looked at before `tip` is judged, so a stale path is reported as such even
// when the profile is unregistered too.
Check keyboard_line(SystemAccess& system) {
  const std::optional<std::string> path = inproc_server_path(system, machine_view(system));
  const bool tip = tip_registered(system);
  constexpr std::string_view kTitle = "Kiv's keyboard";
  if (!path) return line("fail", kTitle, std::string(kNotRegistered), true);
  if (!is_existing_file(*path)) {
    return line("fail", kTitle, "Windows points at a keyboard file that isn't there any more.", true);
  }
  if (!tip) return line("fail", kTitle, std::string(kNotRegistered), true);
  const std::optional<std::string> library = library_version(*path);
  const std::optional<std::string> installed = installed_version(system);
  if (!library || !installed || *library == *installed) {
    return line("ok", kTitle, "Installed and registered with Windows.", false);
  }
  return line("warn", kTitle, "Windows loads the keyboard of Kiv " + *library + ", but Kiv " + *installed + " is installed.",
              true);
}

// Gives a line only when the 32-bit view has no server or names a file that is gone. A 32-bit
// Windows has no second view to look at, and its own registration is already covered by
// `keyboard_line`.
std::optional<Check> wow64_line(SystemAccess& system) {
  if (!is_64bit_windows(system)) return std::nullopt;
  const std::optional<std::string> path = inproc_server_path(system, RegistryView::k32);
  if (path && is_existing_file(*path)) return std::nullopt;
  return line("warn", "32-bit apps", "Kiv isn't registered for 32-bit apps (some older programs).", true);
}

Check keyboards_line(SystemAccess& system) {
  if (keyboard_in_user_profile(system)) {
    return line("ok", kKeyboards, "Kiv is in your keyboard list, under Bangla (Bangladesh).", false);
  }
  return line("fail", kKeyboards, "Kiv isn't in your keyboard list, so Win + Space can't reach it.", true);
}

Check service_line(SystemAccess& system) {
  constexpr std::string_view kTitle = "Text input service";
  const std::optional<TextInputServiceState> service = probe_text_input_service(system);
  if (!service) return line("ok", kTitle, "Not found on this Windows; nothing to check.", false);
  // This comes before the test for running, because a service can be disabled and still run until
  // it stops; that case must fail.
  if (service->disabled) {
    return line("fail", kTitle, "Windows' text input service is turned off, so Win + Space and Kiv can't work.", true);
  }
  if (service->running) return line("ok", kTitle, "Running.", false);
  return line("warn", kTitle,
              "Windows' text input service isn't running right now. It usually starts on its own when you type.", true);
}

// Reads up to 200 of the newest matching events and looks for the library's name in their text. A
// query that fails gives no line, since it says nothing about a block. The line is not repairable,
// so on its own it causes no elevation prompt.
std::optional<Check> security_line(SystemAccess& system) {
  const ToolRun run = system.tools.run(Tool::kWevtutil,
                                       {"qe", "Microsoft-Windows-CodeIntegrity/Operational",
                                        "/q:*[System[(EventID=3033 or EventID=3077)]]", "/c:200", "/rd:true", "/f:text"},
                                       true);
  if (!run.succeeded()) return std::nullopt;
  // Events may spell the file in another case, such as KIV_TSF.dll, so the text is lowered first;
  // the conversion copes with output that is not valid UTF-8.
  if (core::to_lower_full(core::lossy_utf8(run.output)).find("kiv_tsf") == std::string::npos) return std::nullopt;
  return line("fail", "Windows security",
              "Windows blocked Kiv's keyboard from loading (Smart App Control or a company policy). Turn Smart App "
              "Control off in Windows Security \u2192 App & browser control, or ask your IT team to allow Kiv.",
              false);
}

// The service key shows that ESET is installed, not whether its Keyboard protection is on, hence a
// warning with an "if" in its text.
std::optional<Check> eset_line(SystemAccess& system) {
  if (!registry_key_exists(system.registry, Hive::kLocalMachine, kEsetKey, machine_view(system))) return std::nullopt;
  return line("warn", "ESET antivirus",
              "ESET's Keyboard protection stops Bangla keyboards in Chrome and Edge. If Kiv types nothing in your "
              "browser, turn off ESET \u2192 Setup \u2192 Security tools \u2192 Banking & Payment protection \u2192 "
              "Keyboard protection.",
              false);
}

// The message of the elevated registration, or none when it ran and
// succeeded.
std::optional<std::string> elevated_repair(SystemAccess& system) {
  core::Result<std::filesystem::path> program = system.program();
  if (!program) return program.error().detail;
  const AdminRun elevation = system.admin.run_as_admin(*program, "--repair-keyboard");
  if (!elevation.started) return "Repair needs an administrator, and Windows didn't allow it. Nothing was changed.";
  // The exit status is all that comes back from the elevated copy, whose mode returns 0 on success
  // and 1 otherwise.
  if (elevation.exit_code != 0) return "Kiv couldn't register its keyboard. Restart your PC and try Repair again.";
  return std::nullopt;
}

}  // namespace

// `build_out` must not be null; it is written on every path. From major version 10 on, the product
// name is ignored, because Windows 11 can still call itself "Windows 10 Pro" there: build 22000
// with that product gives "Windows 11 (build 22000)".
std::string windows_version_text(std::optional<uint32_t> major, const std::optional<std::string>& build,
                                 const std::optional<std::string>& product, const std::optional<std::string>& display,
                                 uint32_t* build_out) {
  const uint32_t number = build_number(build);
  std::string name;
  if (major && *major >= 10) {
    name = number >= kFirstWindows11Build ? "Windows 11" : "Windows 10";
  } else {
    name = product.value_or("");
  }
  // An empty display version adds nothing, not even a space. With an empty product and display
  // "2004" the name becomes "2004" without a leading space.
  if (display && !display->empty()) name += (name.empty() ? "" : " ") + *display;
  *build_out = number;
  // With no name at all (an unreadable Windows key) the line starts at the
  // build, not at a stray space.
  return name + (name.empty() ? "" : " ") + "(build " + std::to_string(number) + ")";
}

// Takes the last component, then cuts it off and goes on with the rest, so the folder nearest the
// file wins: "/opt/tsf-a/tsf-b/x" gives "b". Both kinds of slash separate. A folder named just
// "tsf-" gives an empty version, which is not the same as none.
std::optional<std::string> library_version(std::string_view path) {
  while (!path.empty()) {
    const size_t slash = path.find_last_of("\\/");
    const std::string_view component = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (component.size() > 3 && component.starts_with("tsf-") && core::is_valid_utf8(component)) {
      return std::string(component.substr(4));
    }
    // Without a slash the component was the whole rest, so there is nothing left to cut.
    if (slash == std::string_view::npos) break;
    path = path.substr(0, slash);
  }
  return std::nullopt;
}

// Optional lines leave no gap, so a line's position varies from one PC to another; find a line by
// its title.
std::vector<Check> check_pc(SystemAccess& system) {
  std::vector<Check> checks;
  checks.push_back(windows_line(system));
  checks.push_back(keyboard_line(system));
  if (std::optional<Check> wow64 = wow64_line(system)) checks.push_back(std::move(*wow64));
  checks.push_back(keyboards_line(system));
  checks.push_back(service_line(system));
  if (std::optional<Check> security = security_line(system)) checks.push_back(std::move(*security));
  if (std::optional<Check> eset = eset_line(system)) checks.push_back(std::move(*eset));
  return checks;
}

std::vector<Check> repair_pc(SystemAccess& system) {
  const std::vector<Check> before = check_pc(system);
  std::optional<std::string> message;
  // Warnings count as well as failures, as long as they are repairable. The keyboard list belongs
  // to the user and needs no administrator.
  const bool needs_administrator = std::any_of(before.begin(), before.end(), [](const Check& c) {
    return c.repairable && c.title != kKeyboards;
  });
  // The adding that follows does not depend on the elevation's outcome, so a declined prompt still
  // leaves the list repaired. It runs in this process because the list is the current user's, and
  // the administrator may be another account. Mode false also adds the keyboard for someone who
  // removed it earlier.
  if (needs_administrator) message = elevated_repair(system);
  (void)add_keyboard(system, false);
  std::vector<Check> after = check_pc(system);
  // The message goes in front of the fresh list, so the user first reads why the remaining lines
  // may still fail.
  if (message) after.insert(after.begin(), line("fail", "Repair", std::move(*message), false));
  return after;
}

std::string pc_report_text(SystemAccess& system, std::span<const Check> checks) {
  // Without a recorded installation the program's own version stands in the header.
  std::string text = "Kiv Keyboard " + installed_version(system).value_or(std::string(kOwnVersion)) +
                     " \u2014 Check my PC\n";
  for (const Check& check : checks) {
    text += "[" + check.status + "] " + check.title + ": " + check.detail + "\n";
  }
  return text;
}

}  // namespace kiv::app

std::span<const kiv::core::json::FieldDef<kiv::app::Check>> kiv::core::json::RecordTable<kiv::app::Check>::fields() {
  using kiv::app::Check;
  // Static, because the returned span points into this array after the call. A new field belongs
  // at its sorted place by key.
  static const FieldDef<Check> k[] = {
      field<&Check::detail>("detail"),
      field<&Check::repairable>("repairable"),
      field<&Check::status>("status"),
      field<&Check::title>("title"),
  };
  return k;
}
