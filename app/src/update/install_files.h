// What the elevated install step does to files and processes, done so that
// an administrator never writes, copies or runs through a link that the
// requesting user may have planted in the updates folder: the folder is
// taken only when it is a real folder and its own canonical full path, the
// staged installer is copied out of it only when it is a regular file, not
// a link, and the result is written into it as a new temporary file
// (created exclusively, no link followed) renamed over its name, so a link
// planted there is replaced, not followed.
//
// Implementations: install_files_posix.cc (Linux: the folder is held open
// and every operation is made relative to it; a symlink stands in for a
// junction) and win32/. One thread (the step's own, or the install
// request's, which opens the folder once to refuse at once what the step
// would refuse).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/result.h"

namespace kiv::app {

// The requester's updates folder, opened once by the elevated step.
class RequesterFolder {
 public:
  virtual ~RequesterFolder() = default;
  // Copies the regular file `name` of this folder into `target`, which is
  // created as a new file; the text of the I/O error when either fails.
  virtual core::Status copy_out(std::string_view name, const std::filesystem::path& target) = 0;
  // Makes `name` hold exactly `bytes`.
  virtual core::Status replace(std::string_view name, std::string_view bytes) = 0;
};

class InstallFiles {
 public:
  virtual ~InstallFiles() = default;
  // The folder, or an error when it is missing, a link, or not its own
  // canonical full path.
  virtual core::Result<std::unique_ptr<RequesterFolder>> open_requester_folder(
      const std::filesystem::path& folder) = 0;
  // The full path with every link and junction resolved, or the text of the
  // I/O error.
  virtual core::Result<std::filesystem::path> canonical(const std::filesystem::path& path) = 0;
  // Starts `program` with `args` (each one argument) and does not wait;
  // the text of the I/O error when it cannot be started.
  virtual core::Status start(const std::filesystem::path& program, const std::vector<std::string>& args) = 0;
};

std::unique_ptr<InstallFiles> system_install_files();

// "The updates folder is unsafe: " and what open_requester_folder said.
std::string unsafe_updates_folder_text(const core::Error& refusal);

}  // namespace kiv::app
