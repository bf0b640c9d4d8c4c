#include "core/src/platform/fake_file_store.h"

#include "core/src/base/utf.h"

namespace kiv::core {

namespace fs = std::filesystem;

void FakeFileStore::put(const fs::path& path, std::string text, Stamp stamp) {
  std::lock_guard lock(mutex_);
  files_[path] = Entry{ReadError::None, std::move(text), stamp};
}

void FakeFileStore::fail(const fs::path& path, ReadError error) {
  std::lock_guard lock(mutex_);
  files_[path] = Entry{error, {}, {}};
}

void FakeFileStore::remove(const fs::path& path) {
  std::lock_guard lock(mutex_);
  files_.erase(path);
}

FileText FakeFileStore::read_text(const fs::path& path) const {
  std::lock_guard lock(mutex_);
  const auto it = files_.find(path);
  if (it == files_.end()) return {ReadError::Missing, {}};
  if (it->second.error != ReadError::None) return {it->second.error, {}};
  if (!is_valid_utf8(it->second.text)) return {ReadError::NotUtf8, {}};
  return {ReadError::None, it->second.text};
}

FileStamp FakeFileStore::modified(const fs::path& path) const {
  std::lock_guard lock(mutex_);
  const auto it = files_.find(path);
  if (it == files_.end()) return {ReadError::Missing, {}};
  if (it->second.error != ReadError::None) return {it->second.error, {}};
  return {ReadError::None, it->second.stamp};
}

}  // namespace kiv::core
