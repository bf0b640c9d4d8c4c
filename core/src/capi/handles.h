// What the opaque handles of kiv.h hold. Engine and context handles each
// hold one reference to a shared object, so that composers and sessions made
// from them keep it alive after the handle is freed; the other handles own
// their object outright. Every handle is made by new in its family's _new
// and deleted by its _free.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/src/capi/kiv.h"
#include "core/src/session/composer.h"
#include "core/src/session/context.h"
#include "core/src/session/session.h"
#include "core/src/suggest/engine.h"

struct KivEngine {
  std::shared_ptr<kiv::core::Engine> engine;
};

struct KivContext {
  std::shared_ptr<kiv::core::Context> context;
};

struct KivComposer {
  kiv::core::Composer composer;
  // The commit of the last key handed in, kept until taken.
  std::optional<std::string> commit;
};

struct KivSession {
  kiv::core::Session session;
  std::optional<std::string> commit;
};
