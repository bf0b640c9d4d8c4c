#include "core/src/suggest/memory.h"

#include <utility>

#include "core/src/base/file_io.h"
#include "core/src/base/json_fields.h"

namespace kiv::core {

namespace fs = std::filesystem;

namespace {

// What the picks file holds right now.
struct PicksFile {
  std::optional<std::string> text;  // none when the file is missing
  std::optional<Memory::Map> map;   // none when it exists but does not parse
};

// `known` is a text already known to parse: a file that still holds it is
// not parsed again, and its map is left empty.
PicksFile read_picks_file(const fs::path& path, const std::optional<std::string>* known = nullptr) {
  PicksFile out;
  Result<std::string> file = read_text_file(path);
  if (file.failed_with(ErrorCode::Missing)) {
    out.map.emplace();
    return out;
  }
  if (!file.ok()) {
    // Unreadable or not UTF-8: its text cannot be kept or compared.
    out.text.emplace();
    return out;
  }
  if (known && *known == *file) {
    out.map.emplace();
  } else {
    Result<Memory::Map> parsed = json::read_text<Memory::Map>(*file);
    if (parsed) out.map = std::move(parsed).value();
  }
  out.text = std::move(file).value();
  return out;
}

}  // namespace

std::string write_picks(const Memory::Map& map) {
  return json::write_text(map, json::Form::Compact);
}

Memory::Memory(std::optional<fs::path> path) : path_(std::move(path)) {
  if (!path_) return;
  PicksFile file = read_picks_file(*path_);
  if (file.map) map_ = std::move(*file.map);
  synced_ok_ = file.map.has_value();
  synced_ = std::move(file.text);
}

Memory Memory::load(std::optional<fs::path> path) { return Memory(std::move(path)); }

std::optional<std::string> Memory::get(std::string_view roman) const {
  std::lock_guard lock(mutex_);
  const auto it = map_.find(std::string(roman));
  if (it == map_.end()) return std::nullopt;
  return it->second;
}

void Memory::remember(std::string_view roman, std::string_view bangla) {
  {
    std::lock_guard lock(mutex_);
    map_.insert_or_assign(std::string(roman), std::string(bangla));
    if (!path_) return;
    pending_.insert_or_assign(std::string(roman), std::string(bangla));
  }
  save();
}

void Memory::clear() {
  {
    std::lock_guard lock(mutex_);
    map_.clear();
    if (!path_) return;
    pending_.clear();
    replace_whole_ = true;
    ++clears_;
  }
  save();
}

uint64_t Memory::count() const {
  std::lock_guard lock(mutex_);
  return map_.size();
}

// Writes outside the lock. Only one thread writes at a time: a save asked
// for meanwhile sets save_again_, and the writing thread goes round once
// more with the newer map.
void Memory::save() {
  std::unique_lock lock(mutex_);
  if (saving_) {
    save_again_ = true;
    return;
  }
  saving_ = true;
  for (;;) {
    save_again_ = false;
    lock.unlock();
    // Only the saving thread touches synced_ and synced_ok_.
    PicksFile file = read_picks_file(*path_, synced_ok_ ? &synced_ : nullptr);
    lock.lock();

    const bool damaged = !file.map.has_value();
    if (!replace_whole_ && !damaged && file.text != synced_) {
      // Someone else replaced the file: start from what it holds now.
      Map merged = std::move(*file.map);
      for (const auto& [roman, bangla] : pending_) merged.insert_or_assign(roman, bangla);
      map_ = std::move(merged);
    }
    Map in_flight = std::move(pending_);
    pending_.clear();
    std::string text = write_picks(map_);
    const uint64_t clears = clears_;
    lock.unlock();

    // A damaged file is kept beside the new one; if it cannot be moved
    // away, nothing replaces it.
    bool ok = !damaged || set_aside(*path_).ok();
    ok = ok && replace_file(*path_, text, Flush::kNoWait).ok();

    lock.lock();
    if (ok) {
      synced_ = std::move(text);
      synced_ok_ = true;
      if (clears == clears_) replace_whole_ = false;
    } else if (clears == clears_) {
      // Kept for the next save; picks made since are newer and win.
      for (auto& [roman, bangla] : in_flight) pending_.try_emplace(roman, std::move(bangla));
    }
    if (!save_again_) break;
  }
  saving_ = false;
}

}  // namespace kiv::core
