// What the installation work reaches of the system: the registry, the
// tools, the keyboard list, elevation, the environment, this program's
// own path and install folder, and the user's display name. The probes,
// the keyboard set-up, "Check my PC" and the system commands all take it.
//
// Built once by a program's composition root (system_parts.h builds the
// real one), which owns what it refers to; any thread may use it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/src/registry/registry.h"
#include "app/src/system/system_seams.h"
#include "app/src/system/system_tools.h"
#include "core/src/platform/user_folder.h"

namespace kiv::app {

struct SystemAccess {
  Registry& registry;
  SystemTools& tools;
  InputProfiles& profiles;
  AdminRunner& admin;
  // ProgramFiles, PROCESSOR_ARCHITECTURE, USERNAME.
  core::EnvLookup env;
  // The running executable, for the elevated start; the failure's text.
  std::function<core::Result<std::filesystem::path>()> program;
  // The folder of the installation ("keyboard-list.ps1", "tsf-" folders);
  // none when it cannot be told.
  std::optional<std::filesystem::path> install_folder;
  // The account's display name; none when it cannot be had.
  std::function<std::optional<std::string>()> display_name;
};

}  // namespace kiv::app
