// The pop-ups on an X display, for the Linux hosts (kiv-sim --window): an
// override-redirect window that never takes the focus, drawn with XPutImage
// from the renderer's surface; with a 32-bit visual when the server offers
// one (a compositor then blends it), else over a plain backdrop. Clicks and
// wheel turns come from button events, monitors from RandR, the DPI from an
// option. Timers and posted messages run in the host's poll loop: it waits
// on fds() for at most next_timeout_ms() and then calls dispatch().
//
// Outside tools find the candidate window by its class "KivCandidateWindow"
// and ask where a row is with a KIV_ROW_CENTRE client message (data.l[0]
// the row, data.l[1] the window to answer); the answer is a
// KIV_ROW_CENTRE_REPLY client message with data.l[0] = 1 when the row is
// shown and data.l[1] its packed centre.
//
// One thread (the host's UI thread) uses it, except post.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "candidate/src/window_system.h"
#include "core/src/base/result.h"
#include "core/src/platform/clock.h"

namespace kiv::candidate {

struct X11Options {
  std::string display;      // empty: $DISPLAY
  std::uint32_t dpi = 96;   // what every window reports
};

class X11WindowSystem final : public WindowSystem {
 public:
  static core::Result<std::unique_ptr<X11WindowSystem>> open(const X11Options& options,
                                                                const core::MonotonicClock& clock);
  ~X11WindowSystem() override;
  X11WindowSystem(const X11WindowSystem&) = delete;
  X11WindowSystem& operator=(const X11WindowSystem&) = delete;

  // The descriptors to wait on: the X connection and the posts' pipe.
  std::vector<int> fds() const;
  // How long the loop may wait: 0 while events are queued, else
  // timer_timeout_ms().
  int next_timeout_ms();
  // Milliseconds until the next timer falls due (0: one is due); -1 for none.
  int timer_timeout_ms() const;
  // Handles the X events, the posted messages and the due timers.
  void dispatch();
  int module_holds() const { return holds_; }
  // The window made for a pop-up, or kNoWindow.
  WindowId window_of(Popup popup) const;
  bool argb() const { return argb_; }

  WindowId create_popup(Popup popup, WindowEvents& events) override;
  std::uint32_t dpi(WindowId window) override;
  ui::PixelRect work_area_near(ui::PixelPoint point) override;
  void set_title(WindowId window, std::string_view utf8) override;
  void set_timer(WindowId window, std::uint32_t ms) override;
  void kill_timer(WindowId window) override;
  void show(WindowId window) override;
  void hide(WindowId window) override;
  void present(WindowId window, ui::Renderer& surface, ui::PixelPoint position,
               std::uint8_t alpha) override;
  void post(WindowId window, AppMessage message, std::uint64_t wparam) override;
  void hold_module() override { ++holds_; }
  void release_module() override { --holds_; }

 private:
  struct Impl;
  struct Window;
  X11WindowSystem(std::unique_ptr<Impl> impl, const core::MonotonicClock& clock, std::uint32_t dpi);
  Window* find(WindowId id);
  void handle_event(void* event);
  void put_frame(Window& w);

  std::unique_ptr<Impl> impl_;
  const core::MonotonicClock& clock_;
  std::uint32_t dpi_;
  bool argb_ = false;
  std::map<WindowId, std::unique_ptr<Window>> windows_;
  int holds_ = 0;
  int pipe_[2] = {-1, -1};
  struct Post {
    WindowId window;
    AppMessage message;
    std::uint64_t wparam;
  };
  std::mutex posts_mutex_;
  std::vector<Post> posts_;
};

// Premultiplied BGRA pixels as shown under a constant alpha: over nothing
// (a 32-bit window) or over an opaque backdrop colour (0xRRGGBB).
void compose_for_screen(std::vector<std::uint8_t>& pixels, std::uint8_t alpha, bool over_backdrop,
                        std::uint32_t backdrop);

}  // namespace kiv::candidate
