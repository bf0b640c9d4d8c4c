// A FileStore held in memory, for tests.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/src/platform/file_store.h"

namespace kiv::core {

// An in-memory file system for tests: files are put with their text and
// stamp, and any path can be made to fail with a chosen error.
class FakeFileStore final : public FileStore {
 public:
  void put(const std::filesystem::path& path, std::string text, Stamp stamp);
  // Reads of the path fail with `code` until it is put again.
  void fail(const std::filesystem::path& path, ErrorCode code);
  void remove(const std::filesystem::path& path);

  Result<std::string> read_text(const std::filesystem::path& path) const override;
  Result<Stamp> modified(const std::filesystem::path& path) const override;

 private:
  struct Entry {
    std::optional<ErrorCode> error;
    std::string text;
    Stamp stamp{};
  };
  mutable std::mutex mutex_;
  std::map<std::filesystem::path, Entry> files_;
};

}  // namespace kiv::core
