/*
 * Answers reads from a map with one entry per path, which holds either a text with its stamp or an
 * error to report. Tests change the entries while code under test reads them, so every method
 * holds the mutex for its whole run.
 */
#include "core/src/platform/fake_file_store.h"

#include "core/src/base/utf.h"

namespace kiv::core {

namespace fs = std::filesystem;

void FakeFileStore::put(const fs::path& path, std::string text, Stamp stamp) {
  std::lock_guard lock(mutex_);
  // The entry is replaced whole, so an earlier failure set for this path is cleared.
  files_[path] = Entry{std::nullopt, std::move(text), stamp};
}

void FakeFileStore::fail(const fs::path& path, ErrorCode code) {
  std::lock_guard lock(mutex_);
  files_[path] = Entry{code, {}, {}};
}

void FakeFileStore::remove(const fs::path& path) {
  std::lock_guard lock(mutex_);
  files_.erase(path);
}

Result<std::string> FakeFileStore::read_text(const fs::path& path) const {
  std::lock_guard lock(mutex_);
  const auto it = files_.find(path);
  if (it == files_.end()) return Error::missing(path.string());
  if (it->second.error) return Error{*it->second.error, path.string()};
  // Checked on reading, so a test can put bytes that are not UTF-8; the stamp of such a file can
  // still be read.
  if (!is_valid_utf8(it->second.text)) return Error::not_utf8(path.string());
  return it->second.text;
}

Result<Stamp> FakeFileStore::modified(const fs::path& path) const {
  std::lock_guard lock(mutex_);
  const auto it = files_.find(path);
  if (it == files_.end()) return Error::missing(path.string());
  if (it->second.error) return Error{*it->second.error, path.string()};
  return it->second.stamp;
}

}  // namespace kiv::core
