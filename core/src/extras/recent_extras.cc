/*
 * Keeps the lists of recent picks and writes them to disk after each pick. A pick goes through
 * recent_move_first and then save_recent_extras, which uses the state left by the last load or
 * save to decide whether the file must be read again first. A failed save changes no list, so the
 * next pick tries again.
 */
#include "core/src/extras/recent_extras.h"

#include <algorithm>

namespace kiv::core {

RecentStore load_recent_extras(const std::filesystem::path& folder,
                               std::shared_ptr<const FileStore> files) {
  RecentStore store;
  store.file.emplace(std::move(files), folder / "recent-extras.json");
  Loaded<Recent> loaded = store.file->load<Recent>(read_recent);
  store.recent = std::move(loaded.value);
  store.state = loaded.state;
  return store;
}

void recent_move_first(std::vector<std::string>& list, std::string_view text, size_t limit) {
  std::vector<std::string> moved;
  moved.reserve(std::min(list.size() + 1, limit));
  moved.emplace_back(text);
  for (std::string& entry : list) {
    if (moved.size() >= limit) break;
    if (entry != text) moved.push_back(std::move(entry));
  }
  // The pick is added before the limit is checked, so one entry is left to drop.
  if (moved.size() > limit) moved.clear();  // a limit of zero
  list = std::move(moved);
}

void recent_add_emoji(RecentStore& store, std::string_view emoji) {
  recent_move_first(store.recent.emoji, emoji, kRecentEmojiLimit);
  save_recent_extras(store);
}

void recent_add_kaomoji(RecentStore& store, std::string_view kaomoji) {
  recent_move_first(store.recent.kaomoji, kaomoji, kRecentKaomojiLimit);
  save_recent_extras(store);
}

void save_recent_extras(RecentStore& store) {
  if (!store.file) return;
  if (store.state == FileState::Unreadable) {
    Loaded<Recent> file = store.file->load<Recent>(read_recent);
    // Still unreadable: the picks stay in memory and the file is not touched.
    if (file.state == FileState::Unreadable) return;
    // The lists the load could not see go behind the picks made since.
    for (auto it = store.recent.emoji.rbegin(); it != store.recent.emoji.rend(); ++it) {
      // Going from oldest to newest puts the newest pick in front at the end.
      recent_move_first(file.value.emoji, *it, kRecentEmojiLimit);
    }
    for (auto it = store.recent.kaomoji.rbegin(); it != store.recent.kaomoji.rend(); ++it) {
      recent_move_first(file.value.kaomoji, *it, kRecentKaomojiLimit);
    }
    store.recent = std::move(file.value);
    store.state = file.state;
  }
  // Marking the file as read keeps the next save from setting the fresh file aside as damaged.
  if (store.file->save(store.state, write_recent(store.recent)).ok()) store.state = FileState::Read;
}

}  // namespace kiv::core
