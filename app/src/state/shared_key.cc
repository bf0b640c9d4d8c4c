/*
 * Copies a listed user file into the registry, text first and stamp second, and gives up quietly
 * at the first step that fails.
 */
#include "app/src/state/shared_key.h"

#include <algorithm>
#include <string>

#include "core/src/base/utf.h"
#include "core/src/platform/user_store.h"

namespace kiv::app {

uint64_t stamp_millis(std::chrono::system_clock::time_point now) {
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // A time before 1970 is cut to 0, as a negative count would wrap to a huge unsigned stamp.
  return millis > 0 ? static_cast<uint64_t>(millis) : 0;
}

void mirror_to_shared_key(const core::FileStore& files, const std::filesystem::path& file,
                          Registry& registry, std::chrono::system_clock::time_point now) {
  const std::string name = file.filename().string();
  if (name.empty() || !core::is_valid_utf8(name)) return;
  if (std::find(kMirroredFiles.begin(), kMirroredFiles.end(), name) == kMirroredFiles.end()) return;
  // Read before the key is created, so an unreadable file doesn't even leave an empty key.
  const core::Result<std::string> text = files.read_text(file);
  if (!text) return;
  core::Result<std::unique_ptr<RegKey>> key = registry.create(Hive::kCurrentUser, core::kSharedKeyPath);
  if (!key) return;
  if (!(*key)->set(name, core::registry_sz(*text))) return;
  (void)(*key)->set(name + std::string(core::kStampSuffix), core::registry_qword(stamp_millis(now)));
}

}  // namespace kiv::app
