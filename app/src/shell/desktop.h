// The desktop operations a window shell performs for the program, one
// implementation per platform (desktop_posix.cc, win32/desktop_win32.cc).
// Any thread may call them.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/src/base/result.h"
#include "core/src/platform/process_runner.h"
#include "core/src/platform/user_folder.h"

namespace kiv::app {

// The running executable's path, or the failure's text.
core::Result<std::filesystem::path> running_program();

// The folder that holds the running executable, or none.
std::optional<std::filesystem::path> executable_folder();

// The user's Downloads folder. Linux: XDG_DOWNLOAD_DIR when it is an
// absolute path, else "Downloads" in HOME; none without either.
std::optional<std::filesystem::path> downloads_folder(const core::EnvLookup& env);

// What the desktop says when no handler opened an address.
inline constexpr std::string_view kCouldNotOpen = "Couldn't open your browser.";

// Starts the system's default handler for an address or a file path, which
// is passed as one argument and never through a shell; kCouldNotOpen when
// nothing opened it. Windows: ShellExecuteEx. Linux: xdg-open, whose exit
// status tells, waited for kOpenerWait at most (after that it is taken to
// be showing what it opened).
core::Status open_with_default_handler(std::string_view address);

#if !defined(_WIN32)
// xdg-open through `runner`, waited for `wait` at most.
inline constexpr std::chrono::milliseconds kOpenerWait{3000};
core::Status open_with_xdg_open(core::ProcessRunner& runner, std::string_view address, std::chrono::milliseconds wait);
#endif

}  // namespace kiv::app
