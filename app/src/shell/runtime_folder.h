// The per-user runtime folder, where the program keeps its sockets, lock
// files and the window's forwarding page. Linux: XDG_RUNTIME_DIR when it
// names an absolute path, else "kiv-<uid>" in TMPDIR (or /tmp). Either is
// created with mode 0700 when missing; the fallback must then be a real
// folder (not a link) owned by this user that nobody else may enter, or it
// is refused, since another user could otherwise plant the files in it.
// Windows (win32/runtime_folder_win32.cc): "Kiv" in the user's temporary
// folder, held to the same rules with an access list that lets this user
// alone in.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/src/base/result.h"
#include "core/src/platform/user_folder.h"

namespace kiv::app {

core::Result<std::filesystem::path> runtime_folder(const core::EnvLookup& env);

// Makes `folder` with mode 0700 (on Windows this user's access alone) when
// missing, then checks it as the fallback above is checked: a real folder
// owned by this user that nobody else may enter. The named locks keep their
// per-user folder so.
core::Status private_folder(const std::filesystem::path& folder);

// Writes `text` as a new file `name` of `folder` that this user alone may
// read, replacing a stale file of that name (never through a link).
core::Result<std::filesystem::path> write_private_file(const std::filesystem::path& folder, const std::string& name,
                                                       std::string_view text);

}  // namespace kiv::app
