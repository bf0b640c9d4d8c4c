// The seams of the tray updater: the notification-area icon with its menu
// and message boxes (TrayHost), the hidden window's message queue with its
// timers (MessageLoop), and the starting of worker threads. Each has the
// Windows adapter (win32/tray_window.h), the headless Linux tray
// (headless_tray.h) and a fake on virtual time (fake_tray.h).
//
// TrayHost and MessageLoop::run, set_timer and quit belong to the loop's
// thread (the main thread); MessageLoop::post may be called from any
// thread. The role's composition root owns them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/src/update/tray_notices.h"
#include "core/src/platform/clock.h"

namespace kiv::app {

// Window messages of the hidden window in portable form.
struct TrayMessage {
  enum class Kind {
    kIcon,               // the icon's callback; `value` is the event code
    kUpdateChecked,      // an update check ended; `value` 1 for a manual one
    kAnnouncementPolled, // an announcement poll ended
    kTimer,              // `value` is the timer id
    kShellRestarted,     // the taskbar was made again: add the icon again
    kClose,              // the window is closed or destroyed
    kEndSession,         // the logon ends when `value` is not 0
  };
  Kind kind = Kind::kClose;
  uint32_t value = 0;

  bool operator==(const TrayMessage&) const = default;
};

// The icon events that matter, as the notification area reports them in
// LOWORD(lParam) of the icon's callback.
inline constexpr uint32_t kIconSelect = 0x400;         // NIN_SELECT
inline constexpr uint32_t kIconKeySelect = 0x401;      // NIN_KEYSELECT
inline constexpr uint32_t kIconBalloonClick = 0x405;   // NIN_BALLOONUSERCLICK
inline constexpr uint32_t kIconContextMenu = 0x7B;     // WM_CONTEXTMENU

inline constexpr int kUpdateTimer = 1;
inline constexpr int kAnnouncementTimer = 2;
inline constexpr std::chrono::milliseconds kUpdatePeriod{3600000};
inline constexpr std::chrono::milliseconds kAnnouncementPeriod{30000};

// One line of the tray menu; a separator has no id.
struct MenuItem {
  int id = 0;
  std::string text;
  bool enabled = true;
  bool separator = false;

  bool operator==(const MenuItem&) const = default;
};

enum class BoxIcon { kInformation, kError };
enum class BoxButtons { kOk, kYesNo };
enum class BoxAnswer { kOk, kYes, kNo, kDismissed };

struct BoxRequest {
  std::string text;
  std::string caption;
  BoxIcon icon = BoxIcon::kInformation;
  BoxButtons buttons = BoxButtons::kOk;
  // In front of every window (the restart prompt, which has no owner).
  bool topmost = false;

  bool operator==(const BoxRequest&) const = default;
};

class TrayHost : public TrayIcon {
 public:
  // Adds icon 1 with this tooltip and sets its version; failures ignored.
  virtual void add_icon(const std::u16string& tip) = 0;
  virtual void remove_icon() = 0;
  // Shows the menu at the cursor and waits; the chosen id, or none when
  // the menu was dismissed.
  virtual std::optional<int> show_menu(const std::vector<MenuItem>& items) = 0;
  // Shows a message box and waits for the answer.
  virtual BoxAnswer show_box(const BoxRequest& box) = 0;
};

class MessageLoop {
 public:
  virtual ~MessageLoop() = default;
  // Any thread; the message is handled on the loop's thread.
  virtual void post(TrayMessage message) = 0;
  // A timer that posts kTimer with `id` every `period`; setting it again
  // restarts it.
  virtual void set_timer(int id, std::chrono::milliseconds period) = 0;
  // Ends run() once the current message is handled.
  virtual void quit() = 0;
  // Hands every message to `handle` until quit().
  virtual void run(const std::function<void(const TrayMessage&)>& handle) = 0;
};

// The platform's notification area and the hidden window's loop, made by
// platform_tray().
class PlatformTray : public TrayHost, public MessageLoop {
 public:
  // Windows registers the window class, makes the hidden window, takes the
  // program's small icon and the "TaskbarCreated" message; false when the
  // window cannot be made. The headless tray has nothing to make.
  virtual bool create() = 0;
};

// The headless tray on standard input and output (Linux), the hidden
// window (Windows).
std::unique_ptr<PlatformTray> platform_tray(const core::MonotonicClock& clock);

// Starts detached worker threads.
class WorkerStarter {
 public:
  virtual ~WorkerStarter() = default;
  // False when the thread could not be started; `work` then never runs.
  [[nodiscard]] virtual bool start(std::function<void()> work) = 0;
};

// std::thread, detached.
class ThreadWorkers final : public WorkerStarter {
 public:
  [[nodiscard]] bool start(std::function<void()> work) override;
};

}  // namespace kiv::app
