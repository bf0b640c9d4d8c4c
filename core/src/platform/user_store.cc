/*
 * Fetches a user file's text or change stamp from the file store, and on refused access from the
 * registry copy. Text and stamp are separate lookups: each asks the file store first and opens the
 * shared key anew if it has to fall back, so nothing is kept between calls.
 */
#include "core/src/platform/user_store.h"

#include "core/src/base/file_io.h"
#include "core/src/base/utf.h"

namespace kiv::core {

namespace fs = std::filesystem;

namespace {

// The mirror's value named `name + suffix` for the file at `path`, when the
// path has a file name that is valid text and the key opens.
std::optional<RegistryValue> mirror_value(const RegistryMirror& mirror, const fs::path& path,
                                          std::string_view suffix) {
  const std::string name = path_to_utf8(path.filename());
  // "/u/Kiv/" has an empty file name. Without this check the lookup would ask for "", which in the
  // registry is the key's default value.
  if (name.empty() || !is_valid_utf8(name)) return std::nullopt;
  Result<std::unique_ptr<RegistryKey>> key = open_shared_key(mirror);
  if (!key.ok()) return std::nullopt;
  // For settings.json and kStampSuffix this reads "settings.json.stamp".
  return (*key)->value(name + std::string(suffix));
}

}  // namespace

Result<std::unique_ptr<RegistryKey>> open_shared_key(const RegistryMirror& mirror) {
  return mirror.open_user_key(kSharedKeyPath);
}

std::optional<std::string> store_read(const FileStore& files, const RegistryMirror& mirror,
                                      const fs::path& path) {
  UserText found = store_read_state(files, mirror, path);
  if (found.state != FileState::Read) return std::nullopt;
  return std::move(found.text);
}

UserText store_read_state(const FileStore& files, const RegistryMirror& mirror,
                          const fs::path& path) {
  Result<std::string> file = files.read_text(path);
  if (file.ok()) return {FileState::Read, std::move(file).value()};
  // Any other failure keeps its own state, and the mirror is not opened.
  if (!file.failed_with(ErrorCode::AccessDenied)) return {file_state(file.error()), {}};
  std::optional<RegistryValue> value = mirror_value(mirror, path, "");
  if (!value) return {FileState::Unreadable, {}};
  // A value that is not a string, such as a binary one, gives no text and ends as Unreadable, not
  // as Missing.
  std::optional<std::string> text = registry_text(*value);
  if (!text) return {FileState::Unreadable, {}};
  return {FileState::Read, std::move(*text)};
}

std::optional<Stamp> store_stamp(const FileStore& files, const RegistryMirror& mirror,
                                 const fs::path& path) {
  const Result<Stamp> stamp = files.modified(path);
  if (stamp.ok()) return *stamp;
  if (!stamp.failed_with(ErrorCode::AccessDenied)) return std::nullopt;
  std::optional<RegistryValue> value = mirror_value(mirror, path, kStampSuffix);
  if (!value) return std::nullopt;
  return registry_stamp(*value);
}

}  // namespace kiv::core
