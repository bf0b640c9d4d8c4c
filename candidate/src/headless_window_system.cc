/*
 * Keeps each window as a plain record in a map and notes what callers do to it, so that titles,
 * timers, frames and visibility can be read back. Calls that name an unknown window change no
 * window. advance_to alternates between delivering queued posts and firing the earliest due timer,
 * with the clock brought up to that timer's due time before its handler runs. The post queue has
 * its own mutex; the window map has none.
 */
#include "candidate/src/headless_window_system.h"

#include <limits>

namespace kiv::candidate {

HeadlessWindowSystem::HeadlessWindowSystem(core::testing::FakeMonotonicClock& clock)
    : clock_(clock), monitors_{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96}} {}

HeadlessWindowSystem::Window* HeadlessWindowSystem::find(WindowId id) {
  const auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : &it->second;
}

const HeadlessWindowSystem::Window* HeadlessWindowSystem::window(WindowId id) const {
  const auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : &it->second;
}

WindowId HeadlessWindowSystem::window_of(Popup popup) const {
  for (const auto& [id, w] : windows_) {
    if (w.popup == popup) return id;
  }
  return kNoWindow;
}

// All four channels are scaled alike, and adding 127 before the division rounds to the nearest
// value: byte 200 at alpha 128 gives (25600 + 127) / 255 = 100. An unknown window gives an empty
// frame.
ui::ImageFrame HeadlessWindowSystem::composed(WindowId id) const {
  const Window* w = window(id);
  if (!w) return {};
  ui::ImageFrame frame = w->frame;
  for (std::uint8_t& byte : frame.pixels) byte = std::uint8_t((byte * w->alpha + 127) / 255);
  return frame;
}

WindowId HeadlessWindowSystem::create_popup(Popup popup, WindowEvents& events) {
  if (fail_creation) return kNoWindow;
  const WindowId id = next_id_++;
  Window& w = windows_[id];
  w.popup = popup;
  w.events = &events;
  return id;
}

// Follows the position of the last present, so a move to another monitor changes the answer only
// once a frame was presented there.
std::uint32_t HeadlessWindowSystem::dpi(WindowId window) {
  const Window* w = find(window);
  if (!w || monitors_.empty()) return 96;
  return monitors_[nearest_monitor(monitors_, w->position)].dpi;
}

ui::PixelRect HeadlessWindowSystem::work_area_near(ui::PixelPoint point) {
  if (monitors_.empty()) return {};
  return monitors_[nearest_monitor(monitors_, point)].work_area;
}

void HeadlessWindowSystem::set_title(WindowId window, std::string_view utf8) {
  if (Window* w = find(window)) {
    w->title = std::string(utf8);
    ++w->title_sets;
  }
}

void HeadlessWindowSystem::set_timer(WindowId window, std::uint32_t ms) {
  if (Window* w = find(window)) {
    w->timer_ms = ms;
    w->timer_due = clock_.now() + std::chrono::milliseconds(ms);
  }
}

void HeadlessWindowSystem::kill_timer(WindowId window) {
  if (Window* w = find(window)) w->timer_ms = 0;
}

void HeadlessWindowSystem::show(WindowId window) {
  if (Window* w = find(window)) w->shown = true;
}

void HeadlessWindowSystem::hide(WindowId window) {
  if (Window* w = find(window)) w->shown = false;
}

void HeadlessWindowSystem::present(WindowId window, ui::Renderer& surface, ui::PixelPoint position,
                                   std::uint8_t alpha) {
  Window* w = find(window);
  if (!w) return;
  const ui::PixelView px = surface.pixels();
  // An empty surface leaves the last frame, the position and the present count as they were.
  if (px.empty()) return;
  w->frame.width = std::uint32_t(px.width);
  w->frame.height = std::uint32_t(px.height);
  w->frame.pixels.assign(px.data, px.data + size_t(px.width) * size_t(px.height) * 4);
  w->position = position;
  w->alpha = alpha;
  ++w->presents;
}

void HeadlessWindowSystem::post(WindowId window, AppMessage message, std::uint64_t wparam) {
  std::lock_guard lock(posts_mutex_);
  posts_.push_back({window, message, wparam});
}

int HeadlessWindowSystem::deliver_posts() {
  // The queue is swapped out so that handlers run without the lock and may post again; what they
  // post waits for the next call. Posts to unknown windows are dropped but still counted.
  std::vector<Post> posts;
  {
    std::lock_guard lock(posts_mutex_);
    posts.swap(posts_);
  }
  for (const Post& p : posts) {
    if (Window* w = find(p.window)) w->events->on_app(w->popup, p.message, p.wparam);
  }
  return int(posts.size());
}

void HeadlessWindowSystem::advance_to(core::MonotonicTime t) {
  for (;;) {
    deliver_posts();
    WindowId next = kNoWindow;
    core::MonotonicTime due = core::MonotonicTime::max();
    for (const auto& [id, w] : windows_) {
      // The comparison is strict, so of two timers due at the same time the window with the lower
      // id fires first.
      if (w.timer_ms != 0 && w.timer_due < due) {
        due = w.timer_due;
        next = id;
      }
    }
    if (next == kNoWindow || due > t) break;
    // An overdue timer fires at the current time, since the clock is not set back.
    if (due > clock_.now()) clock_.set(due);
    Window& w = windows_.at(next);
    // A timer repeats from when it fired, unless the step sets it anew.
    w.timer_due = due + std::chrono::milliseconds(w.timer_ms);
    w.events->on_timer(w.popup);
  }
  if (t > clock_.now()) clock_.set(t);
}

}  // namespace kiv::candidate
