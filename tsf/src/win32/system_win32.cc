// The thread timers of dictation (SetTimer without a window), the start of
// the companion program (core's process runner, not waited for), and the
// current user's registry for the system's app theme.
#include <map>
#include <utility>
#include <vector>

#include "core/src/platform/process_runner.h"
#include "core/src/platform/win32/key_handle.h"
#include "tsf/src/win32/com_bridge.h"
#include "tsf/src/win32/platform_win32.h"

namespace kiv::tsf::win32 {

namespace {

// A TIMERPROC is told only the id, and thread timers belong to the thread
// that made them: each thread keeps what its ids stand for.
std::map<UINT_PTR, TimerProc>& thread_procs() {
  thread_local std::map<UINT_PTR, TimerProc> procs;
  return procs;
}

void CALLBACK on_timer(HWND, UINT, UINT_PTR id, DWORD) {
  const auto& procs = thread_procs();
  const auto it = procs.find(id);
  if (it != procs.end()) it->second(static_cast<TimerId>(id));
}

class Win32ThreadTimers final : public ThreadTimers {
 public:
  TimerId set_timer(std::chrono::milliseconds every, TimerProc proc) override {
    if (proc == nullptr) return 0;
    const UINT_PTR id = SetTimer(nullptr, 0, static_cast<UINT>(every.count()), &on_timer);
    if (id == 0) return 0;
    thread_procs()[id] = proc;
    return static_cast<TimerId>(id);
  }

  void kill_timer(TimerId id) override {
    (void)KillTimer(nullptr, static_cast<UINT_PTR>(id));
    thread_procs().erase(static_cast<UINT_PTR>(id));
  }
};

class Win32Launcher final : public ProcessLauncher {
 public:
  bool start(const std::filesystem::path& program, const std::vector<std::string>& args) override {
    return std::holds_alternative<core::ProcessId>(runner_->start_detached({program, args}, {}));
  }

 private:
  std::unique_ptr<core::ProcessRunner> runner_ = core::system_process_runner();
};

class Win32RegistryKey final : public core::RegistryKey {
 public:
  explicit Win32RegistryKey(core::win32::KeyHandle key) : key_(std::move(key)) {}

  std::optional<core::RegistryValue> value(std::string_view name) const override { return key_.value(name); }

 private:
  core::win32::KeyHandle key_;
};

class Win32UserRegistry final : public core::RegistryMirror {
 public:
  core::Result<std::unique_ptr<core::RegistryKey>> open_user_key(
      std::string_view path) const override {
    core::win32::KeyHandle key;
    if (core::win32::KeyHandle::open(HKEY_CURRENT_USER, path, KEY_READ, key) != ERROR_SUCCESS) {
      return core::Error::missing("registry key " + std::string(path) + " does not open");
    }
    return std::unique_ptr<core::RegistryKey>(std::make_unique<Win32RegistryKey>(std::move(key)));
  }
};

}  // namespace

std::unique_ptr<ThreadTimers> thread_timers() { return std::make_unique<Win32ThreadTimers>(); }
std::unique_ptr<ProcessLauncher> process_launcher() { return std::make_unique<Win32Launcher>(); }
std::shared_ptr<const core::RegistryMirror> user_registry() {
  return std::make_shared<Win32UserRegistry>();
}

}  // namespace kiv::tsf::win32
