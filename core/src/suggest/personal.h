// The learned words and pairs: how often the user committed each Bangla
// word, each pair of consecutive words and each word the language model did
// not know, kept in learned.json.
//
// One Personal lives inside each engine; its one mutex guards the counts and
// is held only to count, look up and copy, never across file input or
// output. Every counted word marks the file for the folder's writer
// (folder_writer.h), whose thread saves it. Several processes keep their
// own Personal over the same file: a save runs under the folder lock,
// re-reads the file and adds only what this store learned since its last
// save, so counts are summed across processes and none is lost. A save
// that fails keeps every count for the next one. A clear made elsewhere
// (the file emptied since this store last saw counts in it) also drops
// what this store counted before the file changed and had not saved yet,
// so no word of before the clear comes back. The file follows the
// user-file rules (user_file.h): one that does not parse is set aside
// before it is replaced, one that cannot be read is left alone and the
// counts wait in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/src/platform/clock.h"
#include "core/src/platform/file_store.h"
#include "core/src/platform/folder_writer.h"
#include "core/src/platform/user_file.h"

namespace kiv::core {

struct Learned;

// When each key (a word, or a pair key) was last counted in this process,
// by a counter that grows with every counted word.
using Recency = std::unordered_map<std::string, uint64_t>;
// When each key was last counted, by the wall clock.
using CountTimes = std::unordered_map<std::string, WallTime>;

class Personal {
 public:
  // Each map of a save keeps at most this many entries.
  static constexpr size_t kMaxEntries = 20000;

  // Reads learned.json when there is a path; a missing, unreadable or
  // invalid file gives an empty store. Nothing is reported. `writer` saves
  // it; without one, the store starts a writer of its own for the folder.
  // `clock` times the counts, to tell them from a clear made elsewhere.
  static Personal load(std::optional<std::filesystem::path> path,
                       std::shared_ptr<const FileStore> files = posix_file_store(),
                       std::shared_ptr<FolderWriter> writer = nullptr,
                       std::shared_ptr<const WallClock> clock = system_wall_clock());
  Personal(std::optional<std::filesystem::path> path, std::shared_ptr<const FileStore> files,
           std::shared_ptr<FolderWriter> writer, std::shared_ptr<const WallClock> clock);

  Personal(const Personal&) = delete;
  Personal& operator=(const Personal&) = delete;
  ~Personal();

  // Counts one committed word, the pair with the word before it, and the
  // word as new when the model did not know it, and has the file saved.
  void learn(std::optional<std::string_view> previous, std::string_view word, bool known);
  // Waits until what was learned so far is merged into learned.json (or the
  // save failed).
  void flush();
  // Forgets everything learned, marks the store seeded and writes it (it
  // waits for the write).
  void clear();
  // Counts runs of earlier words once, when the store was never seeded, then
  // saves. Pairs never span two runs. `is_new` says whether a word is
  // unknown to the current model; without a model it is empty and no word
  // counts as new.
  void seed(const std::vector<std::vector<std::string>>& runs,
            const std::function<bool(std::string_view)>& is_new);

  Learned snapshot() const;
  bool is_seeded() const;
  // Words counted as new at least twice, in no fixed order.
  std::vector<std::string> new_words() const;
  uint32_t word_count(std::string_view word) const;
  uint32_t pair_count(std::string_view previous, std::string_view word) const;
  // At most n learned followers of a word, by count (highest first), then
  // by text.
  std::vector<std::pair<std::string, uint32_t>> next_words(std::string_view word, size_t n) const;

  // learned.json, or none when the store lives in memory only.
  const std::optional<UserFile>& file() const { return file_; }
  std::optional<std::filesystem::path> path() const {
    return file_ ? std::optional(file_->path()) : std::nullopt;
  }

 private:
  struct Data;
  // The folder writer's save: re-reads the file, merges, prunes, replaces.
  void save();
  // A save that wrote nothing hands its counts back for the next one.
  void give_back(const Learned& taken, const CountTimes& times, uint64_t clears);

  const std::optional<UserFile> file_;
  const std::shared_ptr<const WallClock> clock_;
  std::unique_ptr<Data> data_;
  // Last, so that it goes (writing what waits) before the state it saves.
  FolderWriter::Slot slot_;
};

// Cuts a count map of more than `limit` entries to exactly `limit`: the
// highest counts stay; among equal counts the key counted most recently
// (by `recency`; never counted here is oldest), then the key first in byte
// order.
void prune_counts(std::unordered_map<std::string, uint32_t>& counts, size_t limit,
                  const Recency& recency = {});

}  // namespace kiv::core
