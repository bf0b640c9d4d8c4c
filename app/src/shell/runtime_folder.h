// The per-user runtime folder on Linux, where the program keeps its sockets
// and lock files: XDG_RUNTIME_DIR when it names an absolute path, else
// "kiv-<uid>" in TMPDIR (or /tmp). Either is created with mode 0700 when
// missing; the fallback must then be a real folder (not a link) owned by
// this user that nobody else may enter, or it is refused, since another
// user could otherwise plant the files in it.
#pragma once

#include <filesystem>

#include "core/src/base/result.h"
#include "core/src/platform/user_folder.h"

namespace kiv::app {

core::Result<std::filesystem::path> runtime_folder(const core::EnvLookup& env);

// Makes `folder` with mode 0700 when missing, then checks it as the
// fallback above is checked: a real folder owned by this user that nobody
// else may enter. The named locks keep their per-user folder so.
core::Status private_folder(const std::filesystem::path& folder);

}  // namespace kiv::app
