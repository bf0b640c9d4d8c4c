/*
 * Builds the platform's parts in dependency order and hands them out as one SystemAccess, which
 * refers to them without owning them.
 */
#include "app/src/system/system_parts.h"

#include "app/src/registry/file_backed_registry.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> install_folder(const core::EnvLookup& env) {
#ifndef _WIN32
  if (std::optional<fs::path> folder = core::absolute_env_path(env, "KIV_INSTALL_DIR")) return folder;
#else
  (void)env;
#endif
  core::Result<fs::path> program = running_program();
  // A bare file name has no parent, so the folder is reported as unknown instead of as an empty
  // path.
  if (!program || !program->has_parent_path()) return std::nullopt;
  return program->parent_path();
}

}  // namespace

// Fields are initialised in the order the header declares them; registry_ and runner_ must stay
// ahead of the parts that dereference them here.
SystemParts::SystemParts(core::EnvLookup env)
    : registry_(system_registry(env)),
      runner_(system_tool_runner()),
      tools_(std::make_unique<SystemTools>(windows_folder(env), *runner_)),
      profiles_(system_input_profiles(*registry_)),
      admin_(system_admin_runner(*runner_)) {
  access_ = std::make_unique<SystemAccess>(SystemAccess{*registry_, *tools_, *profiles_, *admin_, env,
                                                        &running_program, install_folder(env),
                                                        &account_display_name});
}

SystemParts::~SystemParts() = default;

}  // namespace kiv::app
