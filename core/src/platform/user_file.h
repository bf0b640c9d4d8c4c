// One file of the user folder that the engine both reads and writes
// (typing statistics, learned words, remembered picks, spelling words,
// recent extras, the report record), and the rules every such file follows:
//
//   Missing     no file yet: a save creates it.
//   Read        it read and parsed: a save replaces it.
//   Damaged     it exists but is not UTF-8, does not parse or is larger
//               than any real user file (kMaxUserFileBytes): a save sets
//               it aside first (so what it held is kept beside it), and
//               writes nothing when it cannot be moved.
//   Unreadable  any other failure (access denied, a sharing violation, an
//               I/O error, a folder or a special file such as a FIFO in its
//               place): it is never replaced and never set aside; the
//               caller keeps what it has not saved and tries again later.
//
// Replacing goes through the file store's temporary sibling, so a reader
// sees the old file or the new one, never a part. A UserFile is a value
// (the store and the path); it holds no lock and any thread may use it.
// How a store merges the file with what it holds is its own affair.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/src/base/result.h"
#include "core/src/platform/file_store.h"

namespace kiv::core {

enum class FileState { Missing, Read, Damaged, Unreadable };

// The state of a file whose read failed with `error`: Missing, Damaged (not
// UTF-8 text, or too large to be a real user file) or Unreadable.
FileState file_state(const Error& error);

// What a read found: the state, and the text when Read.
struct UserText {
  FileState state = FileState::Missing;
  std::string text;
};

// What a load found: the state, and the parsed value when Read (T{} else).
template <class T>
struct Loaded {
  FileState state = FileState::Missing;
  T value{};
};

class UserFile {
 public:
  UserFile(std::shared_ptr<const FileStore> files, std::filesystem::path path)
      : files_(std::move(files)), path_(std::move(path)) {}

  const std::filesystem::path& path() const { return path_; }
  const std::shared_ptr<const FileStore>& files() const { return files_; }

  // The file's text, or the state file_state() gives its failure.
  UserText read() const;

  // The file parsed by `parse` (text -> Result<T>); a text it rejects is
  // Damaged.
  template <class T, class Parse>
  Loaded<T> load(Parse&& parse) const {
    UserText file = read();
    if (file.state != FileState::Read) return {file.state, T{}};
    Result<T> parsed = parse(std::string_view(file.text));
    if (!parsed) return {FileState::Damaged, T{}};
    return {FileState::Read, std::move(parsed).value()};
  }

  // Replaces the file with `content`, by the rules above for the state the
  // file was last found in. An Unreadable file is left alone (an
  // AccessDenied error); a Damaged file that is gone already is simply
  // written.
  Status save(FileState found, std::string_view content, Flush flush = Flush::kToDisk) const;

 private:
  std::shared_ptr<const FileStore> files_;
  std::filesystem::path path_;
};

}  // namespace kiv::core
