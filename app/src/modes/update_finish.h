// Finishing an update for the user, at the start of "--updater"
// "--after-update" (the installer starts it): after-update.json, which the
// install request left, is consumed once whatever it holds; when Windows
// has queued a replacement of the text service's library for the next
// start (kiv_tsf was loaded while the installer ran), the user is asked to
// restart the PC; otherwise the settings window opens again when it was
// open before the update.
//
// Main thread, before the tray updater starts. Every failure is silent.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/modes/tray_host.h"
#include "app/src/registry/registry.h"
#include "app/src/system/system_tools.h"
#include "core/src/base/result.h"

namespace kiv::app {

inline constexpr std::string_view kSessionManagerKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
inline constexpr std::string_view kPendingRenamesValue = "PendingFileRenameOperations";
inline constexpr std::string_view kRestartCaption = "Kiv Keyboard";

// The question, with this program's version (the one just installed).
std::string restart_prompt_text();
// "shutdown" "/r" "/t" "30" "/c" and the comment.
std::vector<std::string> restart_arguments();

// The entries of PendingFileRenameOperations: a REG_MULTI_SZ read as UTF-16
// (an odd last byte dropped, lone surrogates as U+FFFD), trailing NULs
// removed, split at every NUL, empty pieces kept. An error when the value
// is missing or of another type.
core::Result<std::vector<std::string>> read_pending_renames(const RegKey& key);

// Whether an entry, in lower case, names the text service's library.
bool replaces_text_service(const std::vector<std::string>& entries);

struct FinishParts {
  std::filesystem::path updates_folder;
  const Registry& registry;
  TrayHost& host;       // only for the question, which has no owner window
  SystemTools& tools;   // runs "shutdown"
  std::function<void()> open_main_app;
};

void finish_update(FinishParts& parts);

}  // namespace kiv::app
