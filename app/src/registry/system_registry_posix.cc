/*
 * Builds the file-backed registry; without default folders every call on it fails.
 */
#include "app/src/registry/file_backed_registry.h"

namespace kiv::app {

std::unique_ptr<Registry> system_registry(const core::EnvLookup& env) {
  return std::make_unique<FileBackedRegistry>(default_registry_folders(env));
}

}  // namespace kiv::app
