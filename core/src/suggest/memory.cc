#include "core/src/suggest/memory.h"

#include <utility>

#include "core/src/base/json_fields.h"

namespace kiv::core {

namespace fs = std::filesystem;

namespace {

// What the picks file holds right now.
struct PicksFile {
  FileState state = FileState::Missing;
  std::optional<std::string> text;  // the file's text when Read
  Memory::Map map;                  // its picks when Read
};

// `known` is a text already known to parse: a file that still holds it is
// not parsed again, and its map is left empty.
PicksFile read_picks_file(const UserFile& file, const std::optional<std::string>* known = nullptr) {
  UserText read = file.read();
  PicksFile out{read.state, std::nullopt, {}};
  if (read.state != FileState::Read) return out;
  if (!known || *known != read.text) {
    Result<Memory::Map> parsed = json::read_text<Memory::Map>(read.text);
    if (!parsed) {
      out.state = FileState::Damaged;
      return out;
    }
    out.map = std::move(parsed).value();
  }
  out.text = std::move(read.text);
  return out;
}

}  // namespace

std::string write_picks(const Memory::Map& map) {
  return json::write_text(map, json::Form::Compact);
}

Memory::Memory(std::optional<fs::path> path, std::shared_ptr<const FileStore> files,
               std::shared_ptr<FolderWriter> writer)
    : file_(path ? std::optional<UserFile>(UserFile(std::move(files), std::move(*path)))
                 : std::nullopt) {
  if (!file_) return;
  PicksFile file = read_picks_file(*file_);
  map_ = std::move(file.map);
  synced_ok_ = file.state == FileState::Read || file.state == FileState::Missing;
  // A damaged or unreadable file stands as "", which no file that parses
  // holds, so the first save takes in whatever it holds by then.
  if (file.state == FileState::Read) synced_ = std::move(file.text);
  else if (file.state != FileState::Missing) synced_.emplace();
  if (!writer) writer = folder_writer(file_->path().parent_path());
  slot_ = FolderWriter::add(writer, [this] { save(); });
}

Memory Memory::load(std::optional<fs::path> path, std::shared_ptr<const FileStore> files,
                    std::shared_ptr<FolderWriter> writer) {
  return Memory(std::move(path), std::move(files), std::move(writer));
}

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
    if (!file_) return;
    pending_.insert_or_assign(std::string(roman), std::string(bangla));
  }
  slot_.changed();
}

void Memory::clear() {
  {
    std::lock_guard lock(mutex_);
    map_.clear();
    if (!file_) return;
    pending_.clear();
    replace_whole_ = true;
    ++clears_;
  }
  slot_.changed();
  slot_.flush();
}

uint64_t Memory::count() const {
  std::lock_guard lock(mutex_);
  return map_.size();
}

void Memory::flush() { slot_.flush(); }

// On the writer, one save at a time; the lock is held only to merge and to
// copy, never while the file is read or written.
void Memory::save() {
  PicksFile file = read_picks_file(*file_, synced_ok_ ? &synced_ : nullptr);

  std::unique_lock lock(mutex_);
  // A file that cannot be read now is left alone; the pending picks wait
  // for the next save.
  if (file.state == FileState::Unreadable) return;
  const bool damaged = file.state == FileState::Damaged;
  if (!replace_whole_ && !damaged && file.text != synced_) {
    // Someone else replaced the file: start from what it holds now.
    Map merged = std::move(file.map);
    for (const auto& [roman, bangla] : pending_) merged.insert_or_assign(roman, bangla);
    map_ = std::move(merged);
  }
  Map in_flight = std::move(pending_);
  pending_.clear();
  const Map copy = map_;
  const uint64_t clears = clears_;
  lock.unlock();

  // A damaged file is kept beside the new one; if it cannot be moved away,
  // nothing replaces it.
  std::string text = write_picks(copy);
  const bool ok = file_->save(file.state, text, Flush::kNoWait).ok();

  lock.lock();
  if (ok) {
    synced_ = std::move(text);
    synced_ok_ = true;
    if (clears == clears_) replace_whole_ = false;
  } else if (clears == clears_) {
    // Kept for the next save; picks made since are newer and win.
    for (auto& [roman, bangla] : in_flight) pending_.try_emplace(roman, std::move(bangla));
  }
}

}  // namespace kiv::core
