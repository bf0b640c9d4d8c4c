// The desktop operations a window shell performs for the program, one
// implementation per platform (desktop_posix.cc, win32/desktop_win32.cc).
// Any thread may call them.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/src/base/result.h"
#include "core/src/platform/user_folder.h"

namespace kiv::app {

// The running executable's path, or the failure's text.
core::Result<std::filesystem::path> running_program();

// The folder that holds the running executable, or none.
std::optional<std::filesystem::path> executable_folder();

// The user's Downloads folder. Linux: XDG_DOWNLOAD_DIR when it is an
// absolute path, else "Downloads" in HOME; none without either.
std::optional<std::filesystem::path> downloads_folder(const core::EnvLookup& env);

// Starts the system's default handler for an address or a file path, which
// is passed as one argument and never through a shell. Does not wait for
// the handler to finish.
core::Status open_with_default_handler(std::string_view address);

}  // namespace kiv::app
