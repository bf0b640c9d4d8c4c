#include "core/src/suggest/personal.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "core/src/records/learning.h"

namespace kiv::core {

namespace fs = std::filesystem;

namespace {

using Counts = std::unordered_map<std::string, uint32_t>;

// Counts stop at the largest value the file can hold instead of wrapping.
void add_count(Counts& counts, const std::string& key, uint32_t n) {
  uint32_t& c = counts[key];
  c = n > std::numeric_limits<uint32_t>::max() - c ? std::numeric_limits<uint32_t>::max() : c + n;
}

bool is_empty(const Learned& l) {
  return l.words.empty() && l.pairs.empty() && l.new_words.empty() && !l.seeded;
}

std::string pair_key(std::string_view previous, std::string_view word) {
  std::string key;
  key.reserve(previous.size() + 1 + word.size());
  key.append(previous).append(" ").append(word);
  return key;
}

void count_word(Learned& l, const std::string* pair, const std::string& word, bool is_new) {
  add_count(l.words, word, 1);
  if (pair) add_count(l.pairs, *pair, 1);
  if (is_new) add_count(l.new_words, word, 1);
}

void add_all(Learned& to, const Learned& counts) {
  for (const auto& [k, n] : counts.words) add_count(to.words, k, n);
  for (const auto& [k, n] : counts.pairs) add_count(to.pairs, k, n);
  for (const auto& [k, n] : counts.new_words) add_count(to.new_words, k, n);
  to.seeded = to.seeded || counts.seeded;
}

Loaded<Learned> load_learned(const UserFile& file) { return file.load<Learned>(read_learned); }

bool has_counts(const Learned& l) {
  return !l.words.empty() || !l.pairs.empty() || !l.new_words.empty();
}

// Leaves out of `counts` the keys last counted before `cleared` (a key
// without a time, counted by seeding, among them).
void drop_counted_before(Counts& counts, const CountTimes& counted, WallTime cleared) {
  std::erase_if(counts, [&](const auto& entry) {
    const auto it = counted.find(entry.first);
    return it == counted.end() || it->second < cleared;
  });
}

}  // namespace

struct Personal::Data {
  mutable std::mutex mutex;
  // This process's view: the file at the last save plus `pending`.
  Learned state;
  // What was learned since the last save began.
  Learned pending;
  // The keys of `pending`, with the tick and the time of their last count.
  Recency pending_recency;
  CountTimes pending_times;
  uint64_t tick = 0;
  // Set by a clear until a save writes it: that save writes `state` whole
  // instead of adding to the old file, so the clear stands.
  bool replace_whole = false;
  // Counts clears, so that a save begun before one neither hands its
  // counts back nor ends the clear's whole replace.
  uint64_t clears = 0;

  // Only the save touches these (the writer runs one save at a time): every
  // key counted in this process, by its last tick, as pruning keeps the
  // most recent of equal counts; and whether the file held counts when this
  // store last read or wrote it, so that finding it empty means a clear.
  Recency recency;
  bool file_had_counts = false;
};

void prune_counts(Counts& counts, size_t limit, const Recency& recency) {
  if (counts.size() <= limit) return;
  struct Entry {
    uint32_t count;
    uint64_t tick;
    const std::string* key;
  };
  std::vector<Entry> entries;
  entries.reserve(counts.size());
  for (const auto& [key, count] : counts) {
    const auto it = recency.find(key);
    entries.push_back({count, it == recency.end() ? 0 : it->second, &key});
  }
  const auto before = [](const Entry& a, const Entry& b) {
    if (a.count != b.count) return a.count > b.count;
    if (a.tick != b.tick) return a.tick > b.tick;
    return *a.key < *b.key;
  };
  std::nth_element(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(limit),
                   entries.end(), before);
  Counts kept;
  kept.reserve(limit);
  for (size_t i = 0; i < limit; ++i) kept.emplace(*entries[i].key, entries[i].count);
  counts = std::move(kept);
}

Personal::Personal(std::optional<fs::path> path, std::shared_ptr<const FileStore> files,
                   std::shared_ptr<FolderWriter> writer, std::shared_ptr<const WallClock> clock)
    : file_(path ? std::optional<UserFile>(UserFile(std::move(files), std::move(*path)))
                 : std::nullopt),
      clock_(std::move(clock)),
      data_(std::make_unique<Data>()) {
  if (!file_) return;
  data_->state = load_learned(*file_).value;
  data_->file_had_counts = has_counts(data_->state);
  if (!writer) writer = folder_writer(file_->path().parent_path());
  slot_ = FolderWriter::add(writer, [this] { save(); });
}

Personal::~Personal() = default;

Personal Personal::load(std::optional<fs::path> path, std::shared_ptr<const FileStore> files,
                        std::shared_ptr<FolderWriter> writer,
                        std::shared_ptr<const WallClock> clock) {
  return Personal(std::move(path), std::move(files), std::move(writer), std::move(clock));
}

void Personal::learn(std::optional<std::string_view> previous, std::string_view word, bool known) {
  {
    std::lock_guard lock(data_->mutex);
    Data& d = *data_;
    const std::string w(word);
    const std::optional<std::string> pair =
        previous ? std::optional(pair_key(*previous, word)) : std::nullopt;
    count_word(d.state, pair ? &*pair : nullptr, w, !known);
    // Without a file nothing is saved, so nothing waits for a save.
    if (!file_) return;
    count_word(d.pending, pair ? &*pair : nullptr, w, !known);
    ++d.tick;
    const WallTime now = clock_->now();
    d.pending_recency.insert_or_assign(w, d.tick);
    d.pending_times.insert_or_assign(w, now);
    if (pair) {
      d.pending_recency.insert_or_assign(*pair, d.tick);
      d.pending_times.insert_or_assign(*pair, now);
    }
  }
  slot_.changed();
}

void Personal::flush() { slot_.flush(); }

void Personal::give_back(const Learned& taken, const CountTimes& times, uint64_t clears) {
  std::lock_guard lock(data_->mutex);
  if (clears != data_->clears) return;
  add_all(data_->pending, taken);
  // Keys counted again meanwhile keep their newer time.
  for (const auto& [key, at] : times) data_->pending_times.try_emplace(key, at);
}

// On the writer, one save at a time. The lock is held to take what waits
// and to put the merged state in place, never while the file is read or
// written.
void Personal::save() {
  Data& d = *data_;
  Learned taken;
  CountTimes taken_times;
  Learned whole;
  bool replace_whole = false;
  uint64_t clears = 0;
  {
    std::lock_guard lock(d.mutex);
    if (is_empty(d.pending) && !d.replace_whole) return;
    taken = std::exchange(d.pending, Learned{});
    taken_times = std::exchange(d.pending_times, {});
    for (auto& [key, tick] : d.pending_recency) d.recency.insert_or_assign(key, tick);
    d.pending_recency.clear();
    replace_whole = d.replace_whole;
    clears = d.clears;
    if (replace_whole) whole = d.state;
  }

  Loaded<Learned> file = load_learned(*file_);
  if (file.state == FileState::Unreadable) return give_back(taken, taken_times, clears);
  Learned merged;
  if (replace_whole) {
    merged = std::move(whole);
  } else if (file.state == FileState::Damaged) {
    // The damaged file is kept beside the new one (the save sets it aside),
    // and this process's whole view takes its place.
    std::lock_guard lock(d.mutex);
    merged = d.state;
    add_all(taken, d.pending);
    d.pending = Learned{};
    d.pending_times.clear();
    for (auto& [key, tick] : d.pending_recency) d.recency.insert_or_assign(key, tick);
    d.pending_recency.clear();
  } else {
    if (d.file_had_counts && !has_counts(file.value)) {
      // Cleared elsewhere: what was counted here before that stays gone. A
      // file without a time leaves nothing of before.
      const Result<Stamp> cleared = file_->files()->modified(file_->path());
      const WallTime at = cleared.ok() ? std::chrono::time_point_cast<WallTime::duration>(*cleared)
                                       : WallTime::max();
      drop_counted_before(taken.words, taken_times, at);
      drop_counted_before(taken.pairs, taken_times, at);
      drop_counted_before(taken.new_words, taken_times, at);
    }
    merged = std::move(file.value);
    add_all(merged, taken);
  }
  prune_counts(merged.words, kMaxEntries, d.recency);
  prune_counts(merged.pairs, kMaxEntries, d.recency);
  prune_counts(merged.new_words, kMaxEntries, d.recency);
  if (!file_->save(file.state, write_learned(merged)).ok()) return give_back(taken, taken_times, clears);
  d.file_had_counts = has_counts(merged);

  Learned old;
  {
    std::lock_guard lock(d.mutex);
    // A clear since the save began has its own save coming.
    if (clears != d.clears) return;
    old = std::exchange(d.state, std::move(merged));
    add_all(d.state, d.pending);
    d.replace_whole = false;
  }
  // The old view, possibly large, is freed outside the lock.
}

void Personal::clear() {
  {
    std::lock_guard lock(data_->mutex);
    Data& d = *data_;
    d.state = Learned{};
    d.state.seeded = true;
    if (!file_) return;
    d.pending = Learned{};
    d.pending_recency.clear();
    d.pending_times.clear();
    // Until the clear is written, the next save writes the whole state.
    d.replace_whole = true;
    ++d.clears;
  }
  slot_.changed();
  slot_.flush();
}

void Personal::seed(const std::vector<std::vector<std::string>>& runs,
                    const std::function<bool(std::string_view)>& is_new) {
  {
    std::lock_guard lock(data_->mutex);
    Data& d = *data_;
    if (d.state.seeded) return;
    for (const auto& run : runs) {
      std::optional<std::string> pair;
      const std::string* previous = nullptr;
      for (const std::string& word : run) {
        const bool fresh = is_new && is_new(word);
        if (previous) pair = pair_key(*previous, word);
        count_word(d.state, previous ? &*pair : nullptr, word, fresh);
        if (file_) count_word(d.pending, previous ? &*pair : nullptr, word, fresh);
        previous = &word;
      }
    }
    d.state.seeded = true;
    d.pending.seeded = true;
  }
  slot_.changed();
  flush();
}

Learned Personal::snapshot() const {
  std::lock_guard lock(data_->mutex);
  return data_->state;
}

bool Personal::is_seeded() const {
  std::lock_guard lock(data_->mutex);
  return data_->state.seeded;
}

std::vector<std::string> Personal::new_words() const {
  std::lock_guard lock(data_->mutex);
  std::vector<std::string> out;
  for (const auto& [word, count] : data_->state.new_words) {
    if (count >= 2) out.push_back(word);
  }
  return out;
}

uint32_t Personal::word_count(std::string_view word) const {
  std::lock_guard lock(data_->mutex);
  const auto it = data_->state.words.find(std::string(word));
  return it == data_->state.words.end() ? 0 : it->second;
}

uint32_t Personal::pair_count(std::string_view previous, std::string_view word) const {
  std::lock_guard lock(data_->mutex);
  const auto it = data_->state.pairs.find(pair_key(previous, word));
  return it == data_->state.pairs.end() ? 0 : it->second;
}

std::vector<std::pair<std::string, uint32_t>> Personal::next_words(std::string_view word,
                                                                   size_t n) const {
  std::vector<std::pair<std::string, uint32_t>> out;
  {
    std::lock_guard lock(data_->mutex);
    const std::string prefix = std::string(word) + " ";
    for (const auto& [key, count] : data_->state.pairs) {
      if (key.compare(0, prefix.size(), prefix) == 0) {
        out.emplace_back(key.substr(prefix.size()), count);
      }
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  if (out.size() > n) out.resize(n);
  return out;
}

}  // namespace kiv::core
