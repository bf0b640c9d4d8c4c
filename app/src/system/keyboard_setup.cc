/*
 * Puts the Bangla keyboard into the user's language list, repairs the registration of its text
 * service libraries and prepares the shared registry key. Adding tries the PowerShell script first
 * and the input profile call second, and believes only what the user profile shows afterwards.
 * Small flags in the user's registry remember finished steps between runs. The setup thread adds
 * the keyboard, opens the shared key to sandboxed readers once, and then copies the user files
 * into it.
 */
#include "app/src/system/keyboard_setup.h"

#include <charconv>
#include <system_error>

#include "app/src/state/shared_key.h"
#include "app/src/system/probes.h"
#include "core/src/platform/user_store.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kKeyboardAdded = "KeyboardAdded";
// Records that the user had no bn-BD language entry before the keyboard was added.
constexpr std::string_view kAddedBangla = "AddedBangla";
constexpr std::string_view kSharedKeyOpen = "SharedKeyOpen";

// Registers one library silently. A library that is not on disk counts as a failure without
// starting the tool.
bool run_regsvr32(SystemAccess& system, const std::optional<fs::path>& regsvr32, const fs::path& library) {
  if (!is_existing_file(library)) return false;
  return system.tools.run(regsvr32, {"/s", library.string()}).succeeded();
}

bool add_with_script(SystemAccess& system) {
  if (!system.install_folder) return false;
  const fs::path script = *system.install_folder / "keyboard-list.ps1";
  if (!is_existing_file(script)) return false;
  const ToolRun run =
      system.tools.run(Tool::kPowershell, {"-NoProfile", "-ExecutionPolicy", "Bypass", "-File", script.string()});
  // A clean exit is not enough: the script counts as successful only when the keyboard is really
  // in the profile.
  return run.succeeded() && keyboard_in_user_profile(system);
}

// The registration's result for this architecture.
bool register_libraries(SystemAccess& system, const fs::path& folder) {
  const std::string arch = processor_architecture(system);
  // A 32-bit library needs the 32-bit regsvr32: the ordinary one on x86, the Wow64 one on the
  // other architectures.
  const bool ok32 = run_regsvr32(system, system.tools.path(arch == "x86" ? Tool::kRegsvr32 : Tool::kRegsvr32Wow64),
                                 folder / "x86" / "kiv_tsf.dll");
  if (arch == "ARM64") {
    const fs::path library = folder / "kiv_tsf.dll";
    const bool native = run_regsvr32(system, system.tools.path(Tool::kRegsvr32), library);
    if (!ok32 || !native) return false;
    // The native library is written as the 64-bit view's server last,
    // over whatever the two registrations left there.
    core::Result<std::unique_ptr<RegKey>> key = system.registry.create(
        Hive::kLocalMachine, "SOFTWARE\\Classes\\CLSID\\" + std::string(kServiceClassKey) + "\\InprocServer32",
        RegistryView::k64);
    return key && (*key)->set("", core::registry_sz(library.string())).ok();
  }
  // The 64-bit library is tried only after the 32-bit one has registered, unlike on ARM64, where
  // both are tried before the results are checked.
  if (arch == "AMD64") {
    return ok32 && run_regsvr32(system, system.tools.path(Tool::kRegsvr32), folder / "x64" / "kiv_tsf.dll");
  }
  return ok32;
}

void restart_text_input_service(SystemAccess& system) {
  const std::optional<TextInputServiceState> service = probe_text_input_service(system);
  if (!service) return;
  // A disabled service refuses to start, so its start type has to be changed to on-demand before
  // the start command.
  if (service->disabled) (void)system.tools.run(Tool::kSc, {"config", service->name, "start=", "demand"});
  if (service->disabled || !service->running) (void)system.tools.run(Tool::kSc, {"start", service->name});
}

}  // namespace

// The presence of a number is what counts, so a stored 0 also reads as set.
bool read_flag(const SystemAccess& system, std::string_view name) {
  return read_registry_number(system.registry, Hive::kCurrentUser, kFlagsKey, name).has_value();
}

void set_flag(SystemAccess& system, std::string_view name) {
  core::Result<std::unique_ptr<RegKey>> key = system.registry.create(Hive::kCurrentUser, kFlagsKey);
  if (key) (void)(*key)->set(name, registry_dword(1));
}

// With `mode` true, a keyboard that was added once is not added again: if the user has since
// removed it, the call just gives false. With `mode` false the flag is ignored and a missing
// keyboard is added anew.
bool add_keyboard(SystemAccess& system, bool mode) {
  if (mode && read_flag(system, kKeyboardAdded)) return keyboard_in_user_profile(system);
  if (!keyboard_in_user_profile(system)) {
    // This has to be looked up before adding, because adding can create the bn-BD key and would
    // hide that it was missing.
    if (!registry_key_exists(system.registry, Hive::kCurrentUser, std::string(kUserProfileKey) + "\\bn-BD")) {
      set_flag(system, kAddedBangla);
    }
    if (!add_with_script(system)) {
      // This call returns no result, so the profile is read again to learn whether it worked.
      system.profiles.install_layout_or_tip(kKeyboardEntry);
      if (!keyboard_in_user_profile(system)) return false;
    }
  }
  set_flag(system, kKeyboardAdded);
  return true;
}

// Accepts digits in groups parted by single dots: "1.2" passes, while "", "1.", ".1" and "1..2"
// fail. The version becomes part of a folder name, so path separators must not get through.
bool is_plain_version(std::string_view version) {
  if (version.empty()) return false;
  bool digit_before = false;
  for (char c : version) {
    if (c >= '0' && c <= '9') {
      digit_before = true;
    } else if (c == '.' && digit_before) {
      digit_before = false;
    } else {
      return false;
    }
  }
  return digit_before;
}

// Turns "tsf-1.10.2" into 1, 10, 2, so that versions compare by number and not by text. Names that
// start with "tsf-old" are left out.
std::optional<std::vector<uint32_t>> folder_version(std::string_view name) {
  if (!name.starts_with("tsf-")) return std::nullopt;
  std::string_view rest = name.substr(4);
  if (rest.starts_with("old")) return std::nullopt;
  std::vector<uint32_t> parts;
  for (;;) {
    const size_t dot = std::min(rest.find('.'), rest.size());
    const std::string_view piece = rest.substr(0, dot);
    uint32_t number = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
    // A piece that is empty, not wholly digits or too large for 32 bits counts as 0: "tsf-1.x.3"
    // gives 1, 0, 3.
    parts.push_back(error == std::errc() && end == piece.data() + piece.size() && !piece.empty() ? number : 0);
    if (dot == rest.size()) break;
    rest.remove_prefix(dot + 1);
  }
  return parts;
}

// Prefers the folder of the installed version. If that version is unknown, malformed or has no
// folder, the highest version found among the names wins.
std::optional<fs::path> choose_version_folder(const fs::path& install, const std::optional<std::string>& installed) {
  std::error_code error;
  if (installed && is_plain_version(*installed)) {
    const fs::path folder = install / ("tsf-" + *installed);
    if (fs::is_directory(folder, error)) return folder;
  }
  fs::directory_iterator it(install, error);
  if (error) return std::nullopt;
  std::optional<fs::path> best;
  std::vector<uint32_t> best_version;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::optional<std::vector<uint32_t>> version = folder_version(it->path().filename().string());
    if (!version) continue;
    // Lexicographic order makes a longer list with the same start greater.
    if (!best || *version >= best_version) {
      best = it->path();
      best_version = *version;
    }
  }
  return best;
}

bool repair_keyboard_registration(SystemAccess& system) {
  if (!system.install_folder) return false;
  const std::optional<fs::path> folder = choose_version_folder(*system.install_folder, installed_version(system));
  if (!folder) return false;
  const bool registered = register_libraries(system, *folder);
  // Runs even when a registration failed; the result tells only about the registration.
  restart_text_input_service(system);
  return registered;
}

// Creates the shared key if needed and lets S-1-15-2-1, the well-known group of all application
// packages, read it and its subkeys. Without this rule sandboxed applications could not read the
// copies.
std::string access_script() {
  return "$k = 'HKCU:\\" + std::string(core::kSharedKeyPath) +
         "'; $null = New-Item $k -Force -ErrorAction SilentlyContinue; $a = Get-Acl $k; "
         "$a.AddAccessRule((New-Object System.Security.AccessControl.RegistryAccessRule((New-Object "
         "System.Security.Principal.SecurityIdentifier 'S-1-15-2-1'), 'ReadKey', 'ContainerInherit', 'None', "
         "'Allow'))); Set-Acl $k $a";
}

void keyboard_setup_thread(SystemAccess& system, const fs::path& data_folder, const core::FileStore& files,
                           const core::WallClock& clock) {
  (void)add_keyboard(system, true);
  if (!read_flag(system, kSharedKeyOpen)) {
    const ToolRun run =
        system.tools.run(Tool::kPowershell, {"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command", access_script()});
    // The flag is set only after success, so a failed script is tried again on the next run.
    if (run.succeeded()) set_flag(system, kSharedKeyOpen);
  }
  // The copies are renewed on each run, whatever the flags say, and a file that is missing or
  // unreadable doesn't hold up the others.
  for (std::string_view name : kMirroredFiles) {
    mirror_to_shared_key(files, data_folder / name, system.registry, clock.now());
  }
}

}  // namespace kiv::app
