// The account's files (account-token, account.json, account-pending.json)
// are written through a temporary sibling and a rename, so a crash never
// leaves half a token; on Linux they are created readable by their owner
// only (0600), and a data folder made here is 0700. On Windows the per-user
// folder's own access list already keeps other users out.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/src/base/result.h"

namespace kiv::app {

// Creates the folder when missing, writes `content` to a temporary sibling
// (core::temp_path_for) and renames it over `path`. On failure `path` is
// untouched and the temporary file removed.
core::Status replace_private_file(const std::filesystem::path& path, std::string_view content);

}  // namespace kiv::app
