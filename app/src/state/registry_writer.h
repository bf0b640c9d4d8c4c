// Writing the current user's registry, as the companion program does to
// keep copies of user files for sandboxed readers. Values are the engine's
// raw typed values (core/src/platform/registry_mirror.h), so what is
// written here reads back through the engine's own reader.
//
// Implementations: FileRegistryWriter over the file-backed registry that the
// engine reads on Linux, the Windows registry (win32/), and a fake for
// tests. Any thread may call them.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "core/src/base/result.h"
#include "core/src/platform/registry_mirror.h"
#include "core/src/platform/user_folder.h"

namespace kiv::app {

// A key open for writing; closed when released. One thread at a time.
class WritableKey {
 public:
  virtual ~WritableKey() = default;
  // Creates or replaces one value.
  virtual core::Status set(std::string_view name, const core::RegistryValue& value) = 0;
};

class RegistryWriter {
 public:
  virtual ~RegistryWriter() = default;
  // Opens `path` ("Software\\...") below the current user's root for
  // writing, creating it and its missing parents.
  virtual core::Result<std::unique_ptr<WritableKey>> create_user_key(std::string_view path) = 0;
};

// The file-backed registry below `root`; without a root every key fails.
class FileRegistryWriter final : public RegistryWriter {
 public:
  explicit FileRegistryWriter(std::optional<std::filesystem::path> root) : root_(std::move(root)) {}
  core::Result<std::unique_ptr<WritableKey>> create_user_key(std::string_view path) override;

 private:
  std::optional<std::filesystem::path> root_;
};

// The registry of this platform: the Windows registry, or on Linux the
// file-backed registry at its default root.
std::unique_ptr<RegistryWriter> system_registry_writer(const core::EnvLookup& env);

}  // namespace kiv::app
