// Adding the keyboard to the user's keyboard list and registering the text
// service's libraries with Windows, with the per-user flags that remember
// what was done (values of Software\Quorlen\Kiv in the current user's
// registry; set once, never cleared):
//   KeyboardAdded  the keyboard was seen in the list after an adding
//   AddedBangla    the user had no Bangla (Bangladesh) before the adding
//   SharedKeyOpen  the registry mirror was opened to sandboxed apps
//
// Every failure inside is absorbed; the answers (true or false) are all a
// caller sees. Runs on the caller's thread; several processes may add at
// once, since the flags only go from unset to set.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/system/system_access.h"
#include "core/src/platform/clock.h"
#include "core/src/platform/file_store.h"

namespace kiv::app {

inline constexpr std::string_view kFlagsKey = "Software\\Quorlen\\Kiv";

// A flag is set when its value reads as a 32-bit number, whatever the
// number (0 too).
bool read_flag(const SystemAccess& system, std::string_view name);
void set_flag(SystemAccess& system, std::string_view name);

// Puts the keyboard into the user's list. Mode true (start-up and update
// runs) leaves alone a user who removed it after it was added once. True
// when the keyboard is in the list at the end.
bool add_keyboard(SystemAccess& system, bool mode);

// Registers the installed version's libraries for this architecture and
// brings Windows' text input service back; true when every registration
// that applies succeeded. Needs an administrator.
bool repair_keyboard_registration(SystemAccess& system);

// The tray updater's start-up work, on a thread of its own: adds the
// keyboard (mode true), once per user opens the registry mirror to
// sandboxed apps, and mirrors the three user files of `data_folder`.
// Each copy is stamped with the clock's time when it is made.
void keyboard_setup_thread(SystemAccess& system, const std::filesystem::path& data_folder,
                           const core::FileStore& files, const core::WallClock& clock);

// The PowerShell line that creates the mirror's key and lets all
// application packages read it.
std::string access_script();

// The pieces of the rules above that are plain work on names, for tests.
// Whether `version` may name a folder: digits separated by single dots.
bool is_plain_version(std::string_view version);
// A folder name's version: "tsf-" then a rest that does not begin with
// "old", split at dots, each piece a 32-bit number or 0.
std::optional<std::vector<uint32_t>> folder_version(std::string_view name);
// The version folder to register from: "tsf-" + the installed version when
// that is a plain version and the folder exists, else the greatest version
// folder of the install folder (the later one among equals); none when
// there is none.
std::optional<std::filesystem::path> choose_version_folder(const std::filesystem::path& install,
                                                           const std::optional<std::string>& installed);

}  // namespace kiv::app
