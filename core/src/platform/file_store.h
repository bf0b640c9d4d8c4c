// What the engine needs of the file system to read the user files that the
// companion program writes: a whole text and a modification time, each
// telling "access denied" (a sandboxed host) apart from "missing". Any thread
// may call it.
#pragma once

#include <filesystem>

#include "core/src/base/file_io.h"
#include "core/src/platform/stamp.h"

namespace kiv::core {

// Both operations fail as read_text_file does: Missing, AccessDenied,
// NotUtf8 (read_text only) or Io.
class FileStore {
 public:
  virtual ~FileStore() = default;
  // The whole file, checked to be UTF-8.
  virtual Result<std::string> read_text(const std::filesystem::path& path) const = 0;
  // The last-write time.
  virtual Result<Stamp> modified(const std::filesystem::path& path) const = 0;
};

// The real file system.
class PosixFileStore final : public FileStore {
 public:
  Result<std::string> read_text(const std::filesystem::path& path) const override;
  Result<Stamp> modified(const std::filesystem::path& path) const override;
};

}  // namespace kiv::core
