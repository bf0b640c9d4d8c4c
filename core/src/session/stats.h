// The typing statistics of one engine context and their file stats.json.
//
// Several processes share one user folder (every application that types
// through the keyboard loads its own engine), so the file, not any one
// process, holds the totals: each write reads the file again and adds the
// counts this process made since its last successful write. The file
// follows the user-file rules (user_file.h): one that does not parse is set
// aside before it is replaced, one that cannot be read (access denied) is
// left as it is, and a write that fails or does not happen keeps the unsaved
// counts for the next commit.
//
// Any thread may call it. The statistics lock guards the counts and is held
// only while counting and copying. A commit marks the file for the folder's
// writer (folder_writer.h), whose thread reads and replaces it under the
// folder lock, so the typing thread never waits for the disk and two
// processes never merge from the same old file.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/src/platform/file_store.h"
#include "core/src/platform/folder_writer.h"
#include "core/src/platform/user_file.h"
#include "core/src/records/commit_record.h"
#include "core/src/records/stats.h"

namespace kiv::core {

inline constexpr std::string_view kStatsFile = "stats.json";

// Pieces between Unicode whitespace holding a character of U+0980..U+09FF.
size_t count_bangla_words(std::string_view text);

// The local calendar date of a Unix time, as "%Y-%m-%d".
std::string local_date(double unix_seconds);

// stats.json of the folder; an empty record on any failure.
Stats read_stats(const std::filesystem::path& folder);

class TypingStats {
 public:
  // Reads stats.json of the folder once. `writer` saves it; without one, the
  // statistics start a writer of their own for the folder.
  explicit TypingStats(std::filesystem::path folder,
                       std::shared_ptr<const FileStore> files = posix_file_store(),
                       std::shared_ptr<FolderWriter> writer = nullptr);

  // Counts one commit against the composer's last commit and has the file
  // written, whether or not a count changed.
  void record_commit(std::string_view text, const std::optional<CommitRecord>& last_commit,
                     std::string_view date);

  // The totals as far as this process knows them.
  Stats snapshot() const;
  // Waits until the counts so far are written (or the write failed).
  void flush();

 private:
  // The folder writer's save.
  void write();

  const UserFile file_;
  mutable std::mutex mutex_;  // the statistics lock: known_ and unsaved_
  Stats known_;               // the file's counts at the last read or write, plus unsaved_
  Stats unsaved_;             // counts made here and not yet in the file
  // Last, so that it goes (writing what waits) before the counts it saves.
  FolderWriter::Slot slot_;
};

}  // namespace kiv::core
