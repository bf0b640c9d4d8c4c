// Read-only questions about the keyboard's installation. None changes
// anything and none reports an error: a missing key, a refused access or a
// tool that does not start makes the answer false, none or not found.
// They block on the registry and on child processes, so callers run them
// off the window's event thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/src/system/system_access.h"

namespace kiv::app {

// The text service's identity, as its registration writes it.
inline constexpr std::string_view kServiceClass = "2CF33833-82FA-4121-A523-2CAA8743490D";
inline constexpr std::string_view kServiceClassKey = "{2CF33833-82FA-4121-A523-2CAA8743490D}";
inline constexpr std::string_view kServiceProfile = "{DB2363E2-0896-4AD3-996C-B59085697701}";
// The keyboard's entry for the Windows input API: language, class, profile.
inline constexpr std::string_view kKeyboardEntry =
    "0845:{2CF33833-82FA-4121-A523-2CAA8743490D}{DB2363E2-0896-4AD3-996C-B59085697701}";
inline constexpr std::string_view kUserProfileKey = "Control Panel\\International\\User Profile";

struct TextInputServiceState {
  std::string name;  // "TextInputManagementService" or "TabletInputService"
  bool disabled = false;
  bool running = false;
  bool operator==(const TextInputServiceState&) const = default;
};

// Is the text service in the user's keyboard list, under any language?
bool keyboard_in_user_profile(const SystemAccess& system);
// Is it registered as a text input processor?
bool tip_registered(const SystemAccess& system);
// The library COM would load for it in `view`, as stored.
std::optional<std::string> inproc_server_path(const SystemAccess& system, RegistryView view);
// Windows' processor architecture ("AMD64", "ARM64", "x86", ...), or "".
std::string processor_architecture(const SystemAccess& system);
// True unless the architecture is exactly "x86".
bool is_64bit_windows(const SystemAccess& system);
// The view machine-wide keys are read in: 64-bit on 64-bit Windows.
RegistryView machine_view(const SystemAccess& system);
// The version the installer recorded.
std::optional<std::string> installed_version(const SystemAccess& system);
// Windows' text input service; none when neither name answers.
std::optional<TextInputServiceState> probe_text_input_service(const SystemAccess& system);

// The rules above that are plain text work, for tests.
// Whether a value name of the language profile names the text service
// (after full Unicode upper-casing).
bool names_text_service(std::string_view value_name);
// Whether some line holding `field` has, after its first colon (up to a
// second colon or the line's end) and trimmed, a value starting with '4'.
bool sc_field_is_4(std::string_view output, std::string_view field);
// Whether a file exists there and is not a folder.
bool is_existing_file(const std::filesystem::path& path);

}  // namespace kiv::app
