/*
 * Holds files in one map from path to text, stamp and error, guarded by a single mutex. The
 * operations of the FileStore interface look at the error first and at the text second, so a
 * failing path gives its chosen error whether or not a file is there.
 */
#include "core/src/testing/fake_file_store.h"

#include <chrono>

#include "core/src/base/file_io.h"
#include "core/src/base/utf.h"

namespace kiv::core::testing {

namespace fs = std::filesystem;

void FakeFileStore::put(const fs::path& path, std::string text, Stamp stamp) {
  std::lock_guard lock(mutex_);
  files_[path] = Entry{std::nullopt, std::move(text), stamp};
}

void FakeFileStore::fail(const fs::path& path, ErrorCode code) {
  std::lock_guard lock(mutex_);
  // An unknown path gets an entry without text, so a missing file can fail too; after recover() it
  // is missing again.
  files_[path].error = code;
}

void FakeFileStore::recover(const fs::path& path) {
  std::lock_guard lock(mutex_);
  if (auto it = files_.find(path); it != files_.end()) it->second.error.reset();
}

void FakeFileStore::remove(const fs::path& path) {
  std::lock_guard lock(mutex_);
  files_.erase(path);
}

std::optional<std::string> FakeFileStore::text(const fs::path& path) const {
  std::lock_guard lock(mutex_);
  const auto it = files_.find(path);
  return it == files_.end() ? std::nullopt : it->second.text;
}

size_t FakeFileStore::set_aside_count() const {
  std::lock_guard lock(mutex_);
  return set_aside_count_;
}

Result<std::string> FakeFileStore::read_text(const fs::path& path) const {
  std::lock_guard lock(mutex_);
  const auto it = files_.find(path);
  if (it != files_.end() && it->second.error) return Error{*it->second.error, path_to_utf8(path)};
  if (it == files_.end() || !it->second.text) return Error::missing(path_to_utf8(path));
  // put() accepts any bytes; they are checked only here, so modified() and set_aside() still work
  // on such a file.
  if (!is_valid_utf8(*it->second.text)) return Error::not_utf8(path_to_utf8(path));
  return *it->second.text;
}

Result<Stamp> FakeFileStore::modified(const fs::path& path) const {
  std::lock_guard lock(mutex_);
  const auto it = files_.find(path);
  if (it != files_.end() && it->second.error) return Error{*it->second.error, path_to_utf8(path)};
  if (it == files_.end() || !it->second.text) return Error::missing(path_to_utf8(path));
  return it->second.stamp;
}

Status FakeFileStore::replace(const fs::path& path, std::string_view content, Flush) const {
  std::lock_guard lock(mutex_);
  // Creates the entry for a missing path, so replacing also makes new files.
  Entry& entry = files_[path];
  if (entry.error) return Error{*entry.error, "could not replace " + path_to_utf8(path)};
  entry.text = std::string(content);
  // The stamp changes without a clock, even when the content is the same.
  entry.stamp += std::chrono::nanoseconds(1);
  return {};
}

Result<fs::path> FakeFileStore::set_aside(const fs::path& path) const {
  std::lock_guard lock(mutex_);
  const auto it = files_.find(path);
  if (it != files_.end() && it->second.error) {
    return Error{*it->second.error, "could not set aside " + path_to_utf8(path)};
  }
  if (it == files_.end() || !it->second.text) return Error::missing("could not set aside " + path_to_utf8(path));
  // One counter serves all paths: setting aside "a" and then "b" gives "a.bad-1" and "b.bad-2".
  ++set_aside_count_;
  fs::path aside = path;
  aside += ".bad-" + std::to_string(set_aside_count_);
  // Inserting into a map leaves its iterators valid, so `it` still points to the old entry. The
  // stamp moves along with the text.
  files_[aside] = std::move(it->second);
  files_.erase(path);
  return aside;
}

}  // namespace kiv::core::testing
