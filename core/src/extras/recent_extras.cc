#include "core/src/extras/recent_extras.h"

#include <algorithm>
#include <system_error>

#include "core/src/base/file_io.h"

namespace kiv::core {

RecentStore load_recent_extras(const std::filesystem::path& folder) {
  RecentStore store;
  store.path = folder / "recent-extras.json";
  const Result<std::string> file = read_text_file(*store.path);
  if (file.failed_with(ErrorCode::Missing)) return store;
  if (file.ok()) {
    if (Result<Recent> recent = read_recent(*file); recent.ok()) {
      store.recent = std::move(recent).value();
      return store;
    }
  }
  store.set_aside_before_save = true;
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
  if (!store.path) return;
  if (store.set_aside_before_save) {
    std::error_code ec;
    // What the damaged file held is kept beside it; if it cannot be moved,
    // nothing overwrites it.
    if (std::filesystem::exists(*store.path, ec) && !set_aside(*store.path).ok()) return;
    store.set_aside_before_save = false;
  }
  (void)replace_file(*store.path, write_recent(store.recent));
}

}  // namespace kiv::core
