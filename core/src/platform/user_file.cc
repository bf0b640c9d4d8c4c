/*
 * Reads and saves one user file through the file store, and sorts read errors into states that
 * decide how a later save goes. The save trusts the state its caller passes in and does not read
 * the file again.
 */
#include "core/src/platform/user_file.h"

namespace kiv::core {

FileState file_state(const Error& error) {
  switch (error.code) {
    case ErrorCode::Missing: return FileState::Missing;
    case ErrorCode::NotUtf8:
    case ErrorCode::Invalid: return FileState::Damaged;
    // A code not named above lands here, in the state where save writes nothing.
    default: return FileState::Unreadable;
  }
}

UserText UserFile::read() const {
  Result<std::string> text = files_->read_text(path_);
  if (text.ok()) return {FileState::Read, std::move(text).value()};
  return {file_state(text.error()), {}};
}

Status UserFile::save(FileState found, std::string_view content, Flush flush) const {
  if (found == FileState::Unreadable) {
    return Error::access_denied(path_to_utf8(path_) + ": not replaced, it could not be read");
  }
  if (found == FileState::Damaged) {
    Result<std::filesystem::path> aside = files_->set_aside(path_);
    if (!aside.ok() && !aside.failed_with(ErrorCode::Missing)) return aside.take_error();
  }
  return files_->replace(path_, content, flush);
}

}  // namespace kiv::core
