// A window system without a screen, for tests and snapshots: monitors and
// their DPIs set by the caller, a manual clock that runs the windows'
// timers in order, posted messages queued until delivered, and the last
// frame each window presented.
//
// Used on one thread, except post, which any thread may call.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "candidate/src/placement.h"
#include "candidate/src/window_system.h"
#include "core/src/testing/fake_clock.h"
#include "ui/src/image.h"

namespace kiv::candidate {

class HeadlessWindowSystem final : public WindowSystem {
 public:
  struct Window {
    Popup popup = Popup::kCandidates;
    WindowEvents* events = nullptr;
    bool shown = false;
    std::string title;
    int title_sets = 0;
    std::uint32_t timer_ms = 0;
    core::MonotonicTime timer_due{};
    ui::ImageFrame frame;  // the last one presented
    ui::PixelPoint position;
    std::uint8_t alpha = 0;
    int presents = 0;
  };

  // One 1920 x 1080 monitor at 96 dpi whose work area leaves 40 pixels
  // for a taskbar, until set_monitors.
  explicit HeadlessWindowSystem(core::testing::FakeMonotonicClock& clock);

  void set_monitors(std::vector<Monitor> monitors) { monitors_ = std::move(monitors); }
  bool fail_creation = false;

  const Window* window(WindowId id) const;
  // The window made for a pop-up, or kNoWindow.
  WindowId window_of(Popup popup) const;
  int module_holds() const { return holds_; }
  // The frame of a window as it looks on screen (its constant alpha applied).
  ui::ImageFrame composed(WindowId id) const;

  // Moves the clock to `t`, delivering posts and running every timer that
  // falls due on the way, in time order.
  void advance_to(double t) { advance_to(core::monotonic_time_of_seconds(t)); }
  void advance_to(core::MonotonicTime t);
  void advance(double seconds) { advance_to(core::monotonic_seconds(clock_.now()) + seconds); }
  // Delivers the queued posts now; gives how many.
  int deliver_posts();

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
  struct Post {
    WindowId window;
    AppMessage message;
    std::uint64_t wparam;
  };
  Window* find(WindowId id);

  core::testing::FakeMonotonicClock& clock_;
  std::vector<Monitor> monitors_;
  std::map<WindowId, Window> windows_;
  WindowId next_id_ = 1;
  int holds_ = 0;
  std::mutex posts_mutex_;
  std::vector<Post> posts_;
};

}  // namespace kiv::candidate
