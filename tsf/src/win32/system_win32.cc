// The thread timers of dictation (SetTimer without a window), the start of
// the companion program (CreateProcessW, not waited for), and the current
// user's registry for the system's app theme.
#include <map>
#include <vector>

#include "core/src/platform/command_line.h"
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
    const std::wstring application = program.wstring();
    // CreateProcessW may write into the command line.
    std::wstring command = core::wide(core::windows_command_line(core::from_wide(application), args));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(application.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
      return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
  }
};

class Win32RegistryKey final : public core::RegistryKey {
 public:
  explicit Win32RegistryKey(HKEY key) : key_(key) {}
  ~Win32RegistryKey() override { RegCloseKey(key_); }
  Win32RegistryKey(const Win32RegistryKey&) = delete;
  Win32RegistryKey& operator=(const Win32RegistryKey&) = delete;

  std::optional<core::RegistryValue> value(std::string_view name) const override {
    const std::wstring value_name = core::wide(name);
    // The value may grow between the size query and the read.
    for (int attempt = 0; attempt < 4; ++attempt) {
      DWORD type = 0;
      DWORD size = 0;
      if (RegQueryValueExW(key_, value_name.c_str(), nullptr, &type, nullptr, &size) !=
          ERROR_SUCCESS) {
        return std::nullopt;
      }
      std::string data(size, '\0');
      const LSTATUS status = RegQueryValueExW(key_, value_name.c_str(), nullptr, &type,
                                              reinterpret_cast<BYTE*>(data.data()), &size);
      if (status == ERROR_MORE_DATA) continue;
      if (status != ERROR_SUCCESS) return std::nullopt;
      data.resize(size);
      return core::RegistryValue{type, std::move(data)};
    }
    return std::nullopt;
  }

 private:
  HKEY key_;
};

class Win32UserRegistry final : public core::RegistryMirror {
 public:
  core::Result<std::unique_ptr<core::RegistryKey>> open_user_key(
      std::string_view path) const override {
    HKEY key = nullptr;
    const LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, core::wide(path).c_str(), 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS) {
      return core::Error::missing("registry key " + std::string(path) + " does not open");
    }
    return std::unique_ptr<core::RegistryKey>(std::make_unique<Win32RegistryKey>(key));
  }
};

}  // namespace

std::unique_ptr<ThreadTimers> thread_timers() { return std::make_unique<Win32ThreadTimers>(); }
std::unique_ptr<ProcessLauncher> process_launcher() { return std::make_unique<Win32Launcher>(); }
std::shared_ptr<const core::RegistryMirror> user_registry() {
  return std::make_shared<Win32UserRegistry>();
}

}  // namespace kiv::tsf::win32
