/*
 * Builds the Linux registry writer over the default root found through the environment lookup.
 */
#include "app/src/state/registry_writer.h"
#include "core/src/platform/file_registry.h"

namespace kiv::app {

std::unique_ptr<RegistryWriter> system_registry_writer(const core::EnvLookup& env) {
  return std::make_unique<FileRegistryWriter>(core::default_registry_root(env));
}

}  // namespace kiv::app
