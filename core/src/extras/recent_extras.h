// The recently picked emoji and kaomoji and their file recent-extras.json.
//
// The text service loads one store per process on first use and keeps it on
// its UI thread; every pick changes the lists and writes the whole file
// again through a temporary sibling, so the last process to save wins. The
// file follows the user-file rules (core/src/platform/user_file.h): a
// damaged one is set aside before the first save, an unreadable one is left
// alone until it reads again, and then its lists are kept behind the picks
// made meanwhile.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/platform/file_store.h"
#include "core/src/platform/user_file.h"
#include "core/src/records/recent.h"

namespace kiv::core {

inline constexpr size_t kRecentEmojiLimit = 16;
inline constexpr size_t kRecentKaomojiLimit = 12;

struct RecentStore {
  Recent recent;
  // recent-extras.json in the user folder; none keeps the lists in memory.
  std::optional<UserFile> file;
  // What the file was last found to be, for the next save.
  FileState state = FileState::Missing;
};

// Reads <folder>/recent-extras.json; a missing, unreadable or damaged file
// gives empty lists (the file is kept either way).
RecentStore load_recent_extras(const std::filesystem::path& folder,
                               std::shared_ptr<const FileStore> files = posix_file_store());

// Moves `text` to the front of `list` (one copy) and cuts the list to `limit`.
void recent_move_first(std::vector<std::string>& list, std::string_view text, size_t limit);

void recent_add_emoji(RecentStore& store, std::string_view emoji);
void recent_add_kaomoji(RecentStore& store, std::string_view kaomoji);

// Writes the file (pretty form); failures are silent and the lists in
// memory stay as they are.
void save_recent_extras(RecentStore& store);

}  // namespace kiv::core
