// A FileStore held in memory, for tests.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/src/platform/file_store.h"

namespace kiv::core::testing {

// An in-memory file system for tests: files are put with their text and
// stamp, and any path can be made to fail with a chosen error. A failing
// path keeps what it holds, so a test can tell that nothing replaced it.
// Replacing a file stamps it one tick later than before; setting it aside
// moves it to "<name>.bad-<n>".
class FakeFileStore final : public FileStore {
 public:
  void put(const std::filesystem::path& path, std::string text, Stamp stamp = {});
  // Reads, replaces and set-asides of the path fail with `code` until
  // recover() or put() (the text stays as it was).
  void fail(const std::filesystem::path& path, ErrorCode code);
  void recover(const std::filesystem::path& path);
  void remove(const std::filesystem::path& path);
  // What the path holds, whether or not it fails; none when missing.
  std::optional<std::string> text(const std::filesystem::path& path) const;
  // The number of files set aside so far.
  size_t set_aside_count() const;

  Result<std::string> read_text(const std::filesystem::path& path) const override;
  Result<Stamp> modified(const std::filesystem::path& path) const override;
  Status replace(const std::filesystem::path& path, std::string_view content,
                 Flush flush) const override;
  Result<std::filesystem::path> set_aside(const std::filesystem::path& path) const override;

 private:
  struct Entry {
    std::optional<ErrorCode> error;
    std::optional<std::string> text;  // none: the file does not exist
    Stamp stamp{};
  };
  mutable std::mutex mutex_;
  mutable std::map<std::filesystem::path, Entry> files_;
  mutable size_t set_aside_count_ = 0;
};

}  // namespace kiv::core::testing
