// The real SystemAccess of a program and what it refers to, built by the
// composition root and alive as long as it: the platform's registry,
// tool runner, tools, keyboard list and administrator runs.
#pragma once

#include <memory>

#include "app/src/system/system_access.h"

namespace kiv::app {

class SystemParts {
 public:
  // The install folder is the running program's folder; on Linux the
  // KIV_INSTALL_DIR variable may name another (the stand-in installation).
  explicit SystemParts(core::EnvLookup env);
  SystemParts(const SystemParts&) = delete;
  SystemParts& operator=(const SystemParts&) = delete;
  ~SystemParts();

  SystemAccess& access() { return *access_; }
  Registry& registry() { return *registry_; }

 private:
  std::unique_ptr<Registry> registry_;
  std::unique_ptr<ToolRunner> runner_;
  std::unique_ptr<SystemTools> tools_;
  std::unique_ptr<InputProfiles> profiles_;
  std::unique_ptr<AdminRunner> admin_;
  std::unique_ptr<SystemAccess> access_;
};

}  // namespace kiv::app
