// What the engine needs of the file system to read the user files that the
// companion program writes: a whole text and a modification time, each
// telling "access denied" (a sandboxed host) apart from "missing". Any thread
// may call it.
#pragma once

#include <filesystem>

#include "core/src/base/file_io.h"
#include "core/src/platform/stamp.h"

namespace kiv::core {

struct FileStamp {
  ReadError error = ReadError::None;
  Stamp stamp{};  // the last-write time when error is None
  bool ok() const { return error == ReadError::None; }
};

class FileStore {
 public:
  virtual ~FileStore() = default;
  // The whole file, checked to be UTF-8.
  virtual FileText read_text(const std::filesystem::path& path) const = 0;
  virtual FileStamp modified(const std::filesystem::path& path) const = 0;
};

// The real file system.
class PosixFileStore final : public FileStore {
 public:
  FileText read_text(const std::filesystem::path& path) const override;
  FileStamp modified(const std::filesystem::path& path) const override;
};

}  // namespace kiv::core
