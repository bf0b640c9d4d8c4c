// The calling thread's keyboard state, as the framework's key events find
// it: GetKeyboardState also brings the thread's state up to date.
#include "tsf/src/win32/com_bridge.h"
#include "tsf/src/win32/platform_win32.h"

namespace kiv::tsf::win32 {

namespace {

class Win32KeyboardState final : public KeyboardState {
 public:
  KeyboardSnapshot snapshot() override {
    KeyboardSnapshot keyboard;
    BYTE keys[256] = {};
    // On failure every key reads as up.
    if (GetKeyboardState(keys)) {
      for (size_t i = 0; i < keyboard.keys.size(); ++i) keyboard.keys[i] = keys[i];
    }
    return keyboard;
  }
};

}  // namespace

std::unique_ptr<KeyboardState> keyboard_state() { return std::make_unique<Win32KeyboardState>(); }

}  // namespace kiv::tsf::win32
