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

void count_word(Learned& l, const std::optional<std::string_view>& previous, const std::string& word,
                bool is_new) {
  add_count(l.words, word, 1);
  if (previous) add_count(l.pairs, pair_key(*previous, word), 1);
  if (is_new) add_count(l.new_words, word, 1);
}

Loaded<Learned> load_learned(const UserFile& file) { return file.load<Learned>(read_learned); }

}  // namespace

struct Personal::Data {
  mutable std::mutex mutex;
  // This process's view: the file at the last save plus `pending`.
  Learned state;
  // What was learned since the last successful save.
  Learned pending;
  // Learn calls since the last save attempt at a flush point.
  uint32_t changes = 0;
  // Set when a clear could not be written: the next save writes `state`
  // whole instead of adding to the old file, so the clear stands.
  bool replace_whole = false;
};

void prune_counts(Counts& counts, size_t limit) {
  if (counts.size() <= limit) return;
  std::vector<uint32_t> values;
  values.reserve(counts.size());
  for (const auto& [key, count] : counts) values.push_back(count);
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(limit), values.end(),
                   std::greater<>());
  const uint32_t boundary = values[limit];
  std::erase_if(counts, [&](const auto& entry) { return entry.second <= boundary; });
}

Personal::Personal(std::optional<fs::path> path, std::shared_ptr<const FileStore> files)
    : file_(path ? std::optional<UserFile>(UserFile(std::move(files), std::move(*path)))
                 : std::nullopt),
      data_(std::make_unique<Data>()) {
  if (file_) data_->state = load_learned(*file_).value;
}

Personal::~Personal() = default;

Personal Personal::load(std::optional<fs::path> path, std::shared_ptr<const FileStore> files) {
  return Personal(std::move(path), std::move(files));
}

void Personal::learn(std::optional<std::string_view> previous, std::string_view word, bool known) {
  bool flush_now = false;
  {
    std::lock_guard lock(data_->mutex);
    const std::string w(word);
    count_word(data_->state, previous, w, !known);
    count_word(data_->pending, previous, w, !known);
    if (data_->changes < std::numeric_limits<uint32_t>::max()) ++data_->changes;
    flush_now = data_->changes >= kFlushEvery;
  }
  if (flush_now) flush();
}

void Personal::flush() {
  if (!file_) return;
  std::lock_guard lock(data_->mutex);
  flush_locked();
}

// A failed save keeps every count and waits for the next flush point: it
// resets `changes` as a successful one would, so the whole merge is not
// retried on every word.
void Personal::flush_locked() {
  Data& d = *data_;
  if (is_empty(d.pending) && !d.replace_whole) return;
  const auto back_off = [&] { d.changes = 0; };

  Loaded<Learned> file = load_learned(*file_);
  if (file.state == FileState::Unreadable) return back_off();
  // A damaged file is kept beside the new one (the save sets it aside), and
  // this process's view takes its place.
  Learned merged;
  if (d.replace_whole || file.state == FileState::Damaged) {
    merged = d.state;
  } else {
    merged = std::move(file.value);
    for (const auto& [k, n] : d.pending.words) add_count(merged.words, k, n);
    for (const auto& [k, n] : d.pending.pairs) add_count(merged.pairs, k, n);
    for (const auto& [k, n] : d.pending.new_words) add_count(merged.new_words, k, n);
    merged.seeded = merged.seeded || d.pending.seeded;
  }
  prune_counts(merged.words, kMaxEntries);
  prune_counts(merged.pairs, kMaxEntries);
  prune_counts(merged.new_words, kMaxEntries);
  if (!file_->save(file.state, write_learned(merged)).ok()) return back_off();
  d.state = std::move(merged);
  d.pending = Learned{};
  d.changes = 0;
  d.replace_whole = false;
}

void Personal::clear() {
  std::lock_guard lock(data_->mutex);
  Data& d = *data_;
  d.state = Learned{};
  d.state.seeded = true;
  d.pending = Learned{};
  d.changes = 0;
  if (!file_) return;
  // Until the clear is written, the next save writes the whole state.
  d.replace_whole = true;
  if (file_->save(load_learned(*file_).state, write_learned(d.state)).ok()) d.replace_whole = false;
}

void Personal::seed(const std::vector<std::vector<std::string>>& runs,
                    const std::function<bool(std::string_view)>& is_new) {
  {
    std::lock_guard lock(data_->mutex);
    Data& d = *data_;
    if (d.state.seeded) return;
    for (const auto& run : runs) {
      std::optional<std::string_view> previous;
      for (const std::string& word : run) {
        const bool fresh = is_new && is_new(word);
        count_word(d.state, previous, word, fresh);
        count_word(d.pending, previous, word, fresh);
        previous = word;
      }
    }
    d.state.seeded = true;
    d.pending.seeded = true;
  }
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
