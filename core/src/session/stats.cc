#include "core/src/session/stats.h"

#include <ctime>
#include <limits>

#include "core/src/base/os.h"
#include "core/src/base/utf.h"
#include "core/src/text/bangla_chars.h"

namespace kiv::core {
namespace {

// Counts stop at the largest value instead of wrapping round to 0, as the
// learned counts do.
void add_count(uint64_t& to, uint64_t n) {
  to = n > std::numeric_limits<uint64_t>::max() - to ? std::numeric_limits<uint64_t>::max() : to + n;
}

void add(Stats& to, const Stats& counts) {
  for (const auto& [date, n] : counts.daily) add_count(to.daily[date], n);
  add_count(to.fixes, counts.fixes);
  add_count(to.picks, counts.picks);
}

// Takes `counts` back out of `from`, which holds them.
void subtract(Stats& from, const Stats& counts) {
  for (const auto& [date, n] : counts.daily) {
    auto it = from.daily.find(date);
    if (it == from.daily.end()) continue;
    it->second -= std::min(it->second, n);
    if (it->second == 0) from.daily.erase(it);
  }
  from.fixes -= std::min(from.fixes, counts.fixes);
  from.picks -= std::min(from.picks, counts.picks);
}

}  // namespace

size_t count_bangla_words(std::string_view text) {
  size_t words = 0;
  bool in_piece = false;
  bool bangla = false;
  size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = decode_utf8(text, pos);
    if (is_unicode_whitespace(c)) {
      if (in_piece && bangla) ++words;
      in_piece = bangla = false;
      continue;
    }
    in_piece = true;
    if (is_bangla_block(c)) bangla = true;
  }
  if (in_piece && bangla) ++words;
  return words;
}

std::string local_date(double unix_seconds) {
  const std::tm tm = os::local_time(static_cast<std::time_t>(unix_seconds)).value_or(std::tm{});
  char buffer[16];
  const size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &tm);
  return std::string(buffer, n);
}

Stats read_stats(const std::filesystem::path& folder) {
  return UserFile(posix_file_store(), folder / kStatsFile).load<Stats>(read_stats_text).value;
}

TypingStats::TypingStats(std::filesystem::path folder, std::shared_ptr<const FileStore> files,
                         std::shared_ptr<FolderWriter> writer)
    : file_(std::move(files), folder / kStatsFile),
      known_(file_.load<Stats>(read_stats_text).value) {
  if (!writer) writer = folder_writer(std::move(folder));
  slot_ = FolderWriter::add(writer, [this] { write(); });
}

void TypingStats::record_commit(std::string_view text,
                                const std::optional<CommitRecord>& last_commit,
                                std::string_view date) {
  const size_t words = count_bangla_words(text);
  Stats counts;
  if (words > 0) counts.daily[std::string(date)] = words;
  if (last_commit && last_commit->word == text) {
    if (last_commit->picked_by_user) {
      counts.picks = 1;
    } else if (last_commit->word != last_commit->phonetic) {
      counts.fixes = 1;
    }
  }
  {
    std::lock_guard lock(mutex_);
    add(known_, counts);
    add(unsaved_, counts);
  }
  slot_.changed();
}

Stats TypingStats::snapshot() const {
  std::lock_guard lock(mutex_);
  return known_;
}

void TypingStats::flush() { slot_.flush(); }

// On the writer, one write at a time.
void TypingStats::write() {
  Stats unsaved;
  {
    std::lock_guard lock(mutex_);
    unsaved = unsaved_;
  }

  // A file that cannot be read now (a sharing violation) still holds the
  // totals: it is left alone and the counts wait for the next commit.
  Loaded<Stats> file = file_.load<Stats>(read_stats_text);
  Stats total = std::move(file.value);
  add(total, unsaved);
  if (!file_.save(file.state, write_stats_text(total), Flush::kNoWait).ok()) return;

  std::lock_guard lock(mutex_);
  subtract(unsaved_, unsaved);
  known_ = std::move(total);
  add(known_, unsaved_);
}

}  // namespace kiv::core
