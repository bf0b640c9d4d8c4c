// For the Windows tests of window code: this thread's messages dispatched
// (and translated, as a program's loop does) until a condition holds, or
// two seconds pass.
#pragma once

#include "sdk/win32/windows_prelude.h"

#include <chrono>
#include <functional>

namespace kiv::ui::testing {

// True when `done` held in time.
inline bool pump_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

}  // namespace kiv::ui::testing
