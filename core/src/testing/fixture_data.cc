/*
 * Loads built language data files through a cache shared by the whole process, and makes the
 * fixture model and dictionary from the cached bytes.
 */
#include "core/src/testing/fixture_data.h"

#include <map>
#include <mutex>
#include <string>

#include "core/src/base/file_io.h"
#include "core/src/langdata/fuzzy_index.h"

namespace kiv::core::testing::fixture {

std::filesystem::path blob_path(std::string_view file) {
  return std::filesystem::path(KIV_FIXTURE_DATA_DIR) / file;
}

const std::vector<std::uint8_t>& blob(std::string_view file) {
  static std::mutex mutex;
  // Map nodes do not move when others are added, so a reference handed out earlier stays valid.
  // Entries are not changed or erased once stored, which lets callers read them without the lock.
  static std::map<std::string, std::vector<std::uint8_t>, std::less<>> blobs;
  const std::lock_guard lock(mutex);
  auto it = blobs.find(file);
  if (it == blobs.end()) {
    // A blob that cannot be read reads as empty, which every reader rejects.
    const std::string bytes = read_file_bytes(blob_path(file)).value_or("");
    it = blobs.emplace(std::string(file), std::vector<std::uint8_t>(bytes.begin(), bytes.end())).first;
  }
  return it->second;
}

Result<Model> model() {
  return model_with_indexes(blob("kivlm1.bin"), blob("kivwidx2.bin"), blob("kivfuz2.bin"));
}

Result<Dictionary> dictionary() { return Dictionary::view(blob("kivdict2.bin")); }

}  // namespace kiv::core::testing::fixture
