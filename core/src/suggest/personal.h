// The learned words and pairs: how often the user committed each Bangla
// word, each pair of consecutive words and each word the language model did
// not know, kept in learned.json.
//
// One Personal lives inside each engine; its one mutex guards the counts and
// is held across the file reading and writing of a save and a clear. Several
// processes keep their own Personal over the same file: a save re-reads the
// file and adds only what this store learned since its last save, so counts
// are summed across processes. A save that fails keeps every count in
// memory and waits for the next save point instead of retrying on every
// word. The file follows the user-file rules (user_file.h): one that does
// not parse is set aside before it is replaced, one that cannot be read is
// left alone and the counts wait in memory.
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

#include "core/src/platform/file_store.h"
#include "core/src/platform/user_file.h"

namespace kiv::core {

struct Learned;

class Personal {
 public:
  // Saves happen after this many counted words.
  static constexpr uint32_t kFlushEvery = 20;
  // Each map of a save keeps at most this many entries.
  static constexpr size_t kMaxEntries = 20000;

  // Reads learned.json when there is a path; a missing, unreadable or
  // invalid file gives an empty store. Nothing is reported.
  static Personal load(std::optional<std::filesystem::path> path,
                       std::shared_ptr<const FileStore> files = posix_file_store());
  Personal(std::optional<std::filesystem::path> path, std::shared_ptr<const FileStore> files);

  Personal(const Personal&) = delete;
  Personal& operator=(const Personal&) = delete;
  ~Personal();

  // Counts one committed word, the pair with the word before it, and the
  // word as new when the model did not know it; saves every kFlushEvery
  // words.
  void learn(std::optional<std::string_view> previous, std::string_view word, bool known);
  // Merges what was learned since the last save into learned.json.
  void flush();
  // Forgets everything learned, marks the store seeded and writes it.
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
  void flush_locked();

  const std::optional<UserFile> file_;
  std::unique_ptr<Data> data_;
};

// Cuts a count map of more than `limit` entries: every entry whose count is
// not above the (limit + 1)-th highest count goes.
void prune_counts(std::unordered_map<std::string, uint32_t>& counts, size_t limit);

}  // namespace kiv::core
