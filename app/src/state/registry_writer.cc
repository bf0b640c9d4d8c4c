/*
 * Writes registry values into the file-backed registry below a root folder. The writer checks the
 * root and the key path once and hands out a key, which then writes each value by a call of its
 * own.
 */
#include "app/src/state/registry_writer.h"

#include <string>

#include "core/src/platform/file_registry.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

// Holds copies of the root and the path, so it stays usable after its writer is gone.
class FileWritableKey final : public WritableKey {
 public:
  FileWritableKey(fs::path root, std::string path) : root_(std::move(root)), path_(std::move(path)) {}

  core::Status set(std::string_view name, const core::RegistryValue& value) override {
    return core::write_registry_value(root_, path_, name, value);
  }

 private:
  fs::path root_;
  std::string path_;
};

}  // namespace

core::Result<std::unique_ptr<WritableKey>> FileRegistryWriter::create_user_key(std::string_view path) {
  if (!root_) return core::Error::missing("There is no registry folder to write to.");
  // The value name is made up: only whether the key path can be mapped to a file matters here.
  if (!core::registry_value_path(*root_, path, "probe")) {
    return core::Error::invalid("Not a registry key: " + std::string(path));
  }
  std::unique_ptr<WritableKey> key = std::make_unique<FileWritableKey>(*root_, std::string(path));
  return key;
}

}  // namespace kiv::app
