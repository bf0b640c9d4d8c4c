// The simulated host on Linux: the keyboard, the input queue, the
// foreground window, the executable, the pop-ups, the thread's timers, the
// clipboard and the starting of programs belong to the program that plays the
// framework and the system (kiv-sim, the tests). Its thread manager
// (sim/sim_thread_manager.h) answers QueryInterface for SimHost as well,
// and HostLink keeps the SimHost of the thread manager the service was
// last activated with, so the library's seams reach the host even from
// inside the loaded library. Without a host
// they see no key down, send nothing, have no foreground window and the
// process's own executable, show nothing, make no timer, cannot open the
// clipboard and start nothing.
//
// What crosses the library's edge is plain values and caller-owned
// buffers (the library carries its own C++ runtime); a click or a timer
// comes back through a small COM-lite sink the library hands over.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "candidate/src/clipboard_history.h"
#include "core/src/platform/clipboard.h"
#include "tsf/src/app_identity.h"
#include "tsf/src/com.h"
#include "tsf/src/framework.h"
#include "tsf/src/key_mapping.h"
#include "tsf/src/module.h"
#include "tsf/src/popup_host.h"
#include "tsf/src/send_key.h"

namespace kiv::tsf {

// A UTF-8 text the caller owns.
struct SimText {
  const char* data = nullptr;
  uint32_t size = 0;
};

// A copy of the text; empty for none.
inline std::string sim_text(const SimText& text) {
  return text.data == nullptr ? std::string() : std::string(text.data, text.size);
}

// One show of the candidate window.
struct SimCandidateView {
  SimText title;  // the list's roman text
  const SimText* rows = nullptr;
  uint32_t row_count = 0;
  uint64_t selected = 0;  // all-ones: none
  Bool strip = 0;         // the extras strip shows under the list
  const SimText* emoji = nullptr;
  uint32_t emoji_count = 0;
  const SimText* stickers = nullptr;
  uint32_t sticker_count = 0;
  const SimText* gifs = nullptr;
  uint32_t gif_count = 0;
  uint64_t strip_selection = 0;  // all-ones: the list has the focus
  Rect caret;
  SimText style;
  SimText theme;
};

// One show of the extras panel.
struct SimPanelView {
  uint8_t tab = 0;
  uint64_t cell = 0;
  Bool dark = 0;
  // The open tab's items: emoji, kaomoji and clipboard texts as they are,
  // "sticker:NAME", "gif:NAME".
  const SimText* cells = nullptr;
  uint32_t cell_count = 0;
  SimText message;  // what the tab says when it has no items
};

// How hide_popups hides.
enum class SimHide : uint32_t { kCandidates = 1, kPanel = 2, kNow = 3 };

// Where a click on a shown pop-up goes: ui::ClickAction's members.
class SimClickSink : public ComUnknown {
 public:
  virtual void KIV_COM_CALL click(uint8_t tag, uint8_t small, uint64_t index) = 0;

 protected:
  ~SimClickSink() = default;
};

class SimTimerSink : public ComUnknown {
 public:
  virtual void KIV_COM_CALL tick(uint64_t id) = 0;

 protected:
  ~SimTimerSink() = default;
};

// The library's own windows under kiv-sim --window: while the host waits
// it runs their loop, waiting on fds() for at most timeout_ms() (-1: no
// limit) and then calling dispatch(). A scripted click goes to click(),
// which clicks the shown item that carries the action (ui::ClickAction's
// members) through the window's own hit test; false when no window shows
// such an item.
class SimWindowPump : public ComUnknown {
 public:
  // Writes up to `capacity` descriptors; answers how many there are.
  virtual uint32_t KIV_COM_CALL fds(int32_t* out, uint32_t capacity) = 0;
  virtual int32_t KIV_COM_CALL timeout_ms() = 0;
  virtual void KIV_COM_CALL dispatch() = 0;
  virtual Bool KIV_COM_CALL click(uint8_t tag, uint8_t small, uint64_t index) = 0;

 protected:
  ~SimWindowPump() = default;
};

class SimHost : public ComUnknown {
 public:
  virtual void KIV_COM_CALL keyboard_snapshot(KeyboardSnapshot* out) = 0;
  virtual uint64_t KIV_COM_CALL foreground_window() = 0;
  virtual uint32_t KIV_COM_CALL send_input(const KeyInput* inputs, uint32_t count) = 0;
  // Writes the executable's path (UTF-8, no terminator) when it fits;
  // answers its length in bytes, 0 for none.
  virtual uint32_t KIV_COM_CALL executable_path(char* buffer, uint32_t capacity) = 0;
  // The pop-ups; the host keeps a reference to the sink until the next
  // show of that window or its hiding.
  virtual void KIV_COM_CALL show_candidates(const SimCandidateView* view,
                                            SimClickSink* clicks) = 0;
  virtual void KIV_COM_CALL show_extras_panel(const SimPanelView* view, SimClickSink* clicks) = 0;
  virtual void KIV_COM_CALL hide_popups(SimHide how) = 0;
  virtual Bool KIV_COM_CALL candidate_window_shown() = 0;
  // A repeating timer of the host's UI thread; 0 when none.
  virtual uint64_t KIV_COM_CALL set_timer(uint32_t ms, SimTimerSink* sink) = 0;
  virtual void KIV_COM_CALL kill_timer(uint64_t id) = 0;
  // Starts a program, not waited for; false when it did not start.
  virtual Bool KIV_COM_CALL start_program(SimText program, const SimText* args,
                                          uint32_t count) = 0;
  // The clipboard, as the library's clipboard seam uses it
  // (core/src/platform/clipboard.h); formats by the system's numbers.
  virtual Bool KIV_COM_CALL clipboard_open() = 0;
  virtual Bool KIV_COM_CALL clipboard_empty() = 0;
  virtual uint32_t KIV_COM_CALL clipboard_register(SimText name) = 0;
  virtual void KIV_COM_CALL clipboard_set(uint32_t format, SimText bytes) = 0;
  // The text as stored (UTF-16LE bytes): false when there is none; else
  // its size in `*size`, and the bytes in `buffer` when they fit.
  virtual Bool KIV_COM_CALL clipboard_text(char* buffer, uint32_t capacity, uint32_t* size) = 0;
  virtual void KIV_COM_CALL clipboard_close() = 0;
  // The loop of the library's windows, kept until replaced; none drops it.
  virtual void KIV_COM_CALL set_window_pump(SimWindowPump* pump) = 0;

 protected:
  ~SimHost() = default;
};

inline constexpr Guid kIidSimHost = {0x20DD0310, 0x40E1, 0x42F3,
                                     {0xA8, 0x39, 0x0D, 0x48, 0x64, 0xF4, 0xD7, 0xE8}};

// The environment variable by which the host asks the library for its real
// windows on the X display (sim_window_popups.h): its value is the DPI they
// report ("1" or empty for 96).
inline constexpr const char* kSimWindowVariable = "KIV_SIM_WINDOW";

class HostLink {
 public:
  // `own_executable` names this process's executable when no host does.
  explicit HostLink(std::function<std::optional<std::string>()> own_executable);

  // Keeps the thread manager's SimHost, when it has one.
  void attach(ComUnknown* thread_mgr);
  SimHost* host() const { return host_.get(); }
  std::optional<std::string> executable_path() const;

 private:
  ComRef<SimHost> host_;
  std::function<std::optional<std::string>()> own_executable_;
};

// The Linux seams over one link; the framework attaches the link at every
// activation.
std::unique_ptr<Framework> linked_framework(std::shared_ptr<HostLink> link);
std::unique_ptr<KeyboardState> linked_keyboard(std::shared_ptr<HostLink> link);
std::unique_ptr<InputSender> linked_input(std::shared_ptr<HostLink> link);
std::unique_ptr<Desktop> linked_desktop(std::shared_ptr<HostLink> link);
std::unique_ptr<ProcessInfo> linked_process(std::shared_ptr<HostLink> link);
std::unique_ptr<PopupHost> linked_popups(std::shared_ptr<HostLink> link,
                                         std::shared_ptr<candidate::ClipboardHistory> history);
std::unique_ptr<ThreadTimers> linked_timers(std::shared_ptr<HostLink> link);
std::unique_ptr<ProcessLauncher> linked_launcher(std::shared_ptr<HostLink> link);
std::unique_ptr<core::Clipboard> linked_clipboard(std::shared_ptr<HostLink> link);

// Fills the seams above into `platform` (the framework included); the
// pop-ups read the clipboard history `platform` already holds.
void link_platform(Platform& platform, const std::shared_ptr<HostLink>& link);

}  // namespace kiv::tsf
