/*
 * Answers questions about the keyboard's installation by reading the registry and by running sc
 * through the SystemAccess it is handed. Machine-wide lookups first settle a registry view:
 * processor_architecture feeds is_64bit_windows, which feeds machine_view. Nothing is kept between
 * calls, so each answer reflects the system at that moment.
 */
#include "app/src/system/probes.h"

#include <filesystem>
#include <system_error>

#include "core/src/base/unicode.h"
#include "core/src/base/utf.h"

namespace kiv::app {

namespace {

constexpr std::string_view kTipKey = "SOFTWARE\\Microsoft\\CTF\\TIP\\";
constexpr std::string_view kClassesKey = "SOFTWARE\\Classes\\CLSID\\";
constexpr std::string_view kEnvironmentKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr std::string_view kUninstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{76DD184B-88F3-4DDE-80DD-AC0096DA51C9}_is1";
constexpr std::string_view kServiceNames[] = {"TextInputManagementService", "TabletInputService"};

}  // namespace

bool names_text_service(std::string_view value_name) {
  // kServiceClass is upper case and has no braces, so a substring match finds it inside a longer
  // entry such as "0409:{class}{profile}", whatever case the entry was written in.
  return core::to_upper_full(value_name).find(kServiceClass) != std::string::npos;
}

bool keyboard_in_user_profile(const SystemAccess& system) {
  core::Result<std::unique_ptr<RegKey>> profile = system.registry.open(Hive::kCurrentUser, kUserProfileKey);
  if (!profile) return false;
  core::Result<std::vector<std::string>> languages = (*profile)->subkey_names();
  if (!languages) return false;
  for (const std::string& language : *languages) {
    core::Result<std::unique_ptr<RegKey>> key =
        system.registry.open(Hive::kCurrentUser, std::string(kUserProfileKey) + "\\" + language);
    // One language that cannot be read must not hide the entry under another, so the scan moves on
    // instead of giving up.
    if (!key) continue;
    core::Result<std::vector<std::string>> names = (*key)->value_names();
    if (!names) continue;
    for (const std::string& name : *names) {
      if (names_text_service(name)) return true;
    }
  }
  return false;
}

bool tip_registered(const SystemAccess& system) {
  return registry_key_exists(system.registry, Hive::kLocalMachine,
                             std::string(kTipKey) + std::string(kServiceClassKey), machine_view(system));
}

std::optional<std::string> inproc_server_path(const SystemAccess& system, RegistryView view) {
  // The caller picks the view because 64-bit Windows keeps separate 64-bit and 32-bit class
  // registrations.
  const std::string key = std::string(kClassesKey) + std::string(kServiceClassKey) + "\\InprocServer32";
  return read_registry_text(system.registry, Hive::kLocalMachine, key, "", view);
}

std::string processor_architecture(const SystemAccess& system) {
  // The view is fixed here: machine_view depends on this answer, so asking it would recurse
  // without end. The environment comes second because a 32-bit program on 64-bit Windows sees
  // "x86" there.
  if (std::optional<std::string> machine = read_registry_text(system.registry, Hive::kLocalMachine, kEnvironmentKey,
                                                              "PROCESSOR_ARCHITECTURE", RegistryView::k64)) {
    return *machine;
  }
  return system.env("PROCESSOR_ARCHITECTURE").value_or("");
}

bool is_64bit_windows(const SystemAccess& system) { return processor_architecture(system) != "x86"; }

RegistryView machine_view(const SystemAccess& system) {
  return is_64bit_windows(system) ? RegistryView::k64 : RegistryView::kNone;
}

std::optional<std::string> installed_version(const SystemAccess& system) {
  return read_registry_text(system.registry, Hive::kLocalMachine, kUninstallKey, "DisplayVersion",
                            machine_view(system));
}

bool sc_field_is_4(std::string_view output, std::string_view field) {
  // Every view below points into this copy, so it has to outlive the loop.
  const std::string text = core::lossy_utf8(output);
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    // Without a final newline, end + 1 would pass the end: for "STATE : 4" end is 9, and the clamp
    // removes 9 characters, not 10.
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find(field) == std::string_view::npos) continue;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = line.substr(colon + 1);
    value = value.substr(0, value.find(':'));
    value = core::trim(value);
    // Only the first character counts, since sc puts a word after the number, as in "4
    // DISABLED".
    if (!value.empty() && value.front() == '4') return true;
  }
  return false;
}

std::optional<TextInputServiceState> probe_text_input_service(const SystemAccess& system) {
  for (std::string_view name : kServiceNames) {
    const ToolRun config = system.tools.run(Tool::kSc, {"qc", std::string(name)}, true);
    // A tool that cannot start would fail for the other name too, so the probe ends; a non-zero
    // exit only rules out this name.
    if (!config.started) return std::nullopt;
    if (config.exit_code != 0) continue;
    const ToolRun query = system.tools.run(Tool::kSc, {"query", std::string(name)}, true);
    if (!query.started) return std::nullopt;
    // One helper serves both fields because 4 means disabled as a start type and running as a
    // state.
    return TextInputServiceState{std::string(name), sc_field_is_4(config.output, "START_TYPE"),
                                 sc_field_is_4(query.output, "STATE")};
  }
  return std::nullopt;
}

bool is_existing_file(const std::filesystem::path& path) {
  // The error_code overload reports failure without throwing, and status follows links, so a link
  // to a file counts as a file.
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

}  // namespace kiv::app
