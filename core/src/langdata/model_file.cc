// Model::load_file and the process-wide cache of model files. The cache is
// the one process-wide object here: it keeps every model file's bytes for
// the life of the process, because the models made from them read in place.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "core/src/base/file_io.h"
#include "core/src/langdata/model.h"

namespace kiv::core {

namespace {

struct CacheEntry {
  std::filesystem::path path;
  std::uintmax_t size = 0;
  std::unique_ptr<const std::string> bytes;
};

struct ModelFileCache {
  std::mutex mutex;
  std::vector<CacheEntry> entries;
};

ModelFileCache& model_file_cache() {
  static ModelFileCache cache;
  return cache;
}

// Paths compare component by component, so doubled separators and "."
// components do not matter.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  auto ia = a.begin();
  auto ib = b.begin();
  const auto skip = [](auto& it, const auto& end) {
    while (it != end && (it->empty() || *it == ".")) ++it;
  };
  for (;;) {
    skip(ia, a.end());
    skip(ib, b.end());
    if (ia == a.end() || ib == b.end()) return ia == a.end() && ib == b.end();
    if (*ia != *ib) return false;
    ++ia;
    ++ib;
  }
}

}  // namespace

Result<Model> Model::load_file(const std::filesystem::path& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return file_error(path, ec.value()).within("the model file");

  ModelFileCache& cache = model_file_cache();
  const std::lock_guard lock(cache.mutex);
  for (const CacheEntry& e : cache.entries) {
    if (e.size == size && same_path(e.path, path)) return from_bytes(as_bytes(*e.bytes));
  }
  Result<std::string> file = read_file_bytes(path);
  if (!file.ok()) return file.error().within("the model file");
  auto owned = std::make_unique<const std::string>(std::move(file).value());
  auto model = from_bytes(as_bytes(*owned));
  if (!model) {
    return Error::invalid("the model file " + path_to_utf8(path) + " is not a language model: " +
                 model.error().detail);
  }
  // The size of what was read, which a file that changed meanwhile may not
  // share with the metadata.
  cache.entries.push_back({path, owned->size(), std::move(owned)});
  return model;
}

}  // namespace kiv::core
