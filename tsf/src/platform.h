// The seams of the text service that the library's composition root fills
// for its platform (posix_platform.cc, win32/module_win32.cc, the tests'
// fakes): one Platform, owned by the Module.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/src/session/context.h"
#include "tsf/src/app_identity.h"
#include "tsf/src/com.h"
#include "tsf/src/com_object.h"
#include "tsf/src/framework.h"
#include "tsf/src/key_mapping.h"
#include "tsf/src/registration.h"
#include "tsf/src/send_key.h"
#include "tsf/src/service_hooks.h"
#include "tsf/src/service_state.h"

namespace kiv::tsf {

// The library file itself.
class ModuleFile {
 public:
  virtual ~ModuleFile() = default;
  // The library's full path, read whole; a failure as an HRESULT.
  virtual HResult path(std::filesystem::path* out) = 0;
  // Keeps the library loaded for the life of the process; a failure is
  // ignored.
  virtual void pin() = 0;
};

class ThreadStarter {
 public:
  virtual ~ThreadStarter() = default;
  // Starts a detached thread with a stack of `stack_bytes` running `body`;
  // false when no thread could be started.
  [[nodiscard]] virtual bool start(std::function<void()> body, size_t stack_bytes) = 0;
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual WindowHandle foreground_window() = 0;
};

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
using Sleeper = std::function<void(std::chrono::milliseconds)>;
// Builds the engine Context on the warm-up thread; null when it cannot.
using ContextFactory = std::function<std::shared_ptr<core::Context>()>;

inline constexpr size_t kWarmUpStack = 2 * 1024 * 1024;
inline constexpr std::chrono::seconds kFirstKeyWait{3};
inline constexpr std::chrono::milliseconds kFirstKeyPoll{2};

struct Platform {
  std::unique_ptr<Marshaler> marshaler;
  std::unique_ptr<Framework> framework;
  std::unique_ptr<ClassRegistry> classes;
  std::unique_ptr<KeyboardProfiles> profiles;
  std::unique_ptr<KeyboardState> keyboard;
  std::unique_ptr<InputSender> input;
  std::unique_ptr<ProcessInfo> process;
  std::unique_ptr<Desktop> desktop;
  std::unique_ptr<ThreadStarter> threads;
  std::unique_ptr<ModuleFile> file;
  std::unique_ptr<ServiceHooks> hooks;
  ContextFactory make_context;
  SteadyClock clock;
  Sleeper sleep;
};

}  // namespace kiv::tsf
