// The seams of the text service that the library's composition root fills
// for its platform (posix_platform.cc, win32/module_win32.cc, the tests'
// fakes): one Platform, owned by the Module.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/src/base/result.h"
#include "core/src/platform/clipboard.h"
#include "core/src/platform/clock.h"
#include "core/src/platform/registry_mirror.h"
#include "core/src/session/context.h"
#include "dictation/src/config.h"
#include "dictation/src/worker.h"
#include "tsf/src/app_identity.h"
#include "tsf/src/com.h"
#include "tsf/src/com_object.h"
#include "tsf/src/framework.h"
#include "tsf/src/key_mapping.h"
#include "tsf/src/registration.h"
#include "tsf/src/send_key.h"
#include "candidate/src/clipboard_history.h"
#include "tsf/src/popup_host.h"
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

// Timers of the calling thread, without a window: SetTimer with a
// TIMERPROC on Windows, the simulated host's timer queue on Linux. The
// procedure gets only the timer's id, as a TIMERPROC does, so whoever
// starts a timer keeps its own per-thread table of what the id stands for.
using TimerId = uint64_t;
using TimerProc = void (*)(TimerId id);

class ThreadTimers {
 public:
  virtual ~ThreadTimers() = default;
  // Calls `proc` on this thread every `every` until the timer is killed;
  // 0 when no timer could be made.
  virtual TimerId set_timer(std::chrono::milliseconds every, TimerProc proc) = 0;
  // A failure is ignored.
  virtual void kill_timer(TimerId id) = 0;
};

// Starts another program without waiting for it (its handles closed at
// once); the arguments go to it exactly as given, never through a shell.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // False when it did not start.
  virtual bool start(const std::filesystem::path& program,
                     const std::vector<std::string>& args) = 0;
};

// What dictation needs of the dictation client: its settings, where the
// speech models lie, and a running worker. Dropping the worker ends it.
class DictationClient {
 public:
  virtual ~DictationClient() = default;
  // config.json of the dictation home (the defaults without one); an
  // error when it cannot be read or is invalid.
  virtual core::Result<dictation::Config> load_config() = 0;
  virtual std::filesystem::path models_folder() = 0;
  // The worker program started with "record"; a failure's detail is the
  // text to show.
  virtual core::Result<std::unique_ptr<dictation::DictationWorker>> spawn(
      const std::filesystem::path& program) = 0;
};

// The dictation client of this process: the dictation home of its
// environment and the system's launcher.
std::unique_ptr<DictationClient> system_dictation_client();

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
  std::unique_ptr<PopupHost> popups;
  std::unique_ptr<ThreadTimers> timers;
  std::unique_ptr<ProcessLauncher> launcher;
  std::unique_ptr<DictationClient> dictation;
  // Where stickers and GIFs are pasted from; none pastes nothing.
  std::unique_ptr<core::Clipboard> clipboard;
  // The texts of the system's clipboard history for the extras panel;
  // none shows the history as unavailable.
  std::shared_ptr<candidate::ClipboardHistory> clipboard_history;
  // The current user's registry, for the system's app theme.
  std::shared_ptr<const core::RegistryMirror> registry;
  ContextFactory make_context;
  // The first key's wait for the language data reads and sleeps on it.
  std::shared_ptr<const core::MonotonicClock> clock;
};

}  // namespace kiv::tsf
