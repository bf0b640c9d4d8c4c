// What the engine needs of the file system for the user's files: a whole
// text and a modification time, each telling "access denied" (a sandboxed
// host, a sharing violation) apart from "missing", and the two ways a user
// file is changed: replaced whole through a temporary sibling, or set aside
// when it does not parse. Any thread may call it; it keeps no state of its
// own beyond the files, so one store may serve every user file of a process.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/src/base/file_io.h"
#include "core/src/platform/clock.h"
#include "core/src/platform/stamp.h"

namespace kiv::core {

// Reads fail as read_text_file does: Missing, AccessDenied, NotUtf8
// (read_text only) or Io; changes as replace_file and set_aside do.
class FileStore {
 public:
  virtual ~FileStore() = default;
  // The whole file, checked to be UTF-8.
  virtual Result<std::string> read_text(const std::filesystem::path& path) const = 0;
  // The last-write time.
  virtual Result<Stamp> modified(const std::filesystem::path& path) const = 0;
  // Creates the folder when missing and replaces the file with `content`;
  // on failure the file is untouched.
  virtual Status replace(const std::filesystem::path& path, std::string_view content,
                         Flush flush) const = 0;
  // Moves the file to a free "<name>.bad-..." name beside it; gives that path.
  virtual Result<std::filesystem::path> set_aside(const std::filesystem::path& path) const = 0;
};

// The real file system; the wall clock names the files it sets aside.
class PosixFileStore final : public FileStore {
 public:
  explicit PosixFileStore(std::shared_ptr<const WallClock> clock = system_wall_clock())
      : clock_(std::move(clock)) {}
  Result<std::string> read_text(const std::filesystem::path& path) const override;
  Result<Stamp> modified(const std::filesystem::path& path) const override;
  Status replace(const std::filesystem::path& path, std::string_view content,
                 Flush flush) const override;
  Result<std::filesystem::path> set_aside(const std::filesystem::path& path) const override;

 private:
  std::shared_ptr<const WallClock> clock_;
};

// A new handle on the real file system, for composition roots and the
// default arguments of the stores.
std::shared_ptr<const FileStore> posix_file_store();

}  // namespace kiv::core
