// Keys re-sent with SendInput, the foreground window, and the path of the
// host application's executable.
#include <vector>

#include "tsf/src/win32/com_bridge.h"
#include "tsf/src/win32/platform_win32.h"

namespace kiv::tsf::win32 {

namespace {

class Win32InputSender final : public InputSender {
 public:
  uint32_t send(std::span<const KeyInput> inputs) override {
    std::vector<INPUT> events(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
      events[i].type = INPUT_KEYBOARD;
      events[i].ki.wVk = inputs[i].vk;
      // Keys are given by virtual key, so the scan code stays 0; a key release is told only by
      // `flags`.
      events[i].ki.wScan = 0;
      events[i].ki.dwFlags = inputs[i].flags;
      events[i].ki.time = 0;
      events[i].ki.dwExtraInfo = 0;
    }
    // One call for the whole batch keeps other input from slipping in between its events. The
    // count returned is of events inserted, and may be less than asked for when input is blocked.
    return SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
  }
};

class Win32Desktop final : public Desktop {
 public:
  WindowHandle foreground_window() override {
    // The handle is carried as a plain number; 0 means that no window is in the foreground at the
    // moment.
    return static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(GetForegroundWindow()));
  }
};

class Win32ProcessInfo final : public ProcessInfo {
 public:
  std::optional<std::string> executable_path() override {
    // A null module stands for the running executable, so this is the host's path and not the
    // library's.
    const std::optional<std::wstring> path = module_path(nullptr);
    if (!path) return std::nullopt;
    return core::from_wide(*path);
  }
};

}  // namespace

std::unique_ptr<InputSender> input_sender() { return std::make_unique<Win32InputSender>(); }
std::unique_ptr<Desktop> desktop() { return std::make_unique<Win32Desktop>(); }
std::unique_ptr<ProcessInfo> process_info() { return std::make_unique<Win32ProcessInfo>(); }

}  // namespace kiv::tsf::win32
