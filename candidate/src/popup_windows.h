// The two pop-up windows of one UI thread, the candidate window and the
// extras panel, each in a slot behind a state guard (a message that finds
// its window's state in use is dropped, see ui/src/state_guard.h): showing candidates at
// the caret, hiding with a fade, the timer that animates them, and the
// window procedure (clicks, the wheel, the private messages) as methods.
//
// The composition root of a UI thread (the text service's activation, a
// host's main) owns one PopupWindows and everything it is given; the window
// system calls back into it on that thread. A slot is empty until its
// window's first show and keeps the window afterwards: hiding keeps the
// window and its drawing resources for the next show.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "candidate/src/candidate_window.h"
#include "candidate/src/panel_layout.h"
#include "candidate/src/strip.h"
#include "candidate/src/window_system.h"
#include "core/src/platform/clock.h"
#include "core/src/records/suggestions.h"
#include "ui/src/process_drawing.h"
#include "ui/src/renderer.h"
#include "ui/src/state_guard.h"
#include "ui/src/text_engine.h"

namespace kiv::candidate {

struct PopupConfig {
  WindowSystem& windows;
  ui::TextEngine& text;
  ui::GlyphSource& glyphs;
  // A renderer for a new window; none when drawing is not available.
  std::function<std::unique_ptr<ui::Renderer>()> make_renderer;
  const core::MonotonicClock& clock;      // "now" of the animations
  const core::MonotonicClock& stopwatch;  // times full paints
  std::filesystem::path install_dir;  // holds the art folder
  std::function<bool()> system_dark;  // the system's app theme, for "system"
  PanelLayouter panel_layout;          // the extras panel's layout
  // Warms the emoji renderer up; called at the first show with the extras
  // strip (the renderer itself warms up once per process).
  std::function<void(WindowId)> glyph_warm_up;
  // The process's drawing, shared by the windows of every thread; none:
  // each window makes its own.
  ui::ProcessDrawing* drawing = nullptr;
};

class PopupWindows final : public WindowEvents {
 public:
  explicit PopupWindows(PopupConfig config);
  // Hides both windows at once and gives back their module units. The
  // window system goes next, before its thread handles another message.
  ~PopupWindows() override;
  PopupWindows(const PopupWindows&) = delete;
  PopupWindows& operator=(const PopupWindows&) = delete;

  // Puts a candidate list (or next-word suggestions, or the dictation card)
  // beside the caret, with the extras strip when `strip` is given.
  void show_candidates(const core::Suggestions& view, const PanelContent* strip, ui::PixelRect caret,
                       double font_size, std::string_view theme, std::string_view style,
                       std::string_view crown, ClickCallback on_click);
  // Fade-outs of 0.16 s; a window already fading keeps its start.
  void hide_candidates();  // and the panel
  void hide_extras_panel();
  // Both windows at once, without a fade (the text service's deactivation).
  void hide_all_now();
  // Lays the open extras panel out again and updates it.
  void refresh_extras_panel(bool force_placement);
  // The candidate window exists, is visible and is not fading out (false
  // while its state is in use).
  bool candidate_window_shown();

  // The window procedure.
  void on_timer(Popup popup) override;
  void on_click(Popup popup, ui::PixelPoint point) override;
  bool on_wheel(Popup popup, int delta) override;
  // A click on the shown item that carries `action` (a row, a strip item, a
  // panel tab or cell, the microphone), through the same hit test as a
  // click of the mouse: for hosts that click by what they mean. False when
  // its window is not shown or shows no such item.
  bool click_item(const ui::ClickAction& action);
  std::int64_t on_app(Popup popup, AppMessage message, std::uint64_t wparam) override;

  // For the extras panel, which lives beside the candidate window.
  ui::StateGuard<CandidateWindow>& slot(Popup popup) { return popup == Popup::kPanel ? panel_ : candidates_; }
  void create_window(Popup popup);
  // New content for a window, width x height DIPs with the margins: it
  // animates, is placed, painted and shown, and its timer runs.
  void update_window(CandidateWindow& w, ui::Scene scene, float width, float height, double now,
                     bool reset, bool changed);
  void hide_window_now(CandidateWindow& w);
  void refresh_extras_panel(CandidateWindow& panel, double now, bool force_placement);
  double now() { return core::monotonic_seconds(config_.clock.now()); }
  // Posts to a window of this thread from any thread while these windows
  // live, and does nothing once they are gone: for background work that
  // may end after the thread's pop-ups were dropped.
  using Poster = std::function<void(WindowId, AppMessage, std::uint64_t)>;
  Poster poster() const;
  WindowSystem& windows() { return config_.windows; }
  ArtShelf& art() { return art_; }

 private:
  void paint(CandidateWindow& w, double now);
  void timer_step(CandidateWindow& w, double now);
  void start_hiding(CandidateWindow& w, double now);
  void pin_module(CandidateWindow& w);
  void run_timer_at(CandidateWindow& w, std::uint32_t ms);

  // The window system while the windows live; cleared as they go.
  struct PostRelay {
    std::mutex mutex;
    WindowSystem* windows = nullptr;
  };

  PopupConfig config_;
  std::shared_ptr<PostRelay> relay_ = std::make_shared<PostRelay>();
  ArtShelf art_;
  ui::StateGuard<CandidateWindow> candidates_, panel_;
  bool warmed_up_ = false;
  // Set as the windows go: what they hold goes back to the process then,
  // so no spares are made for it.
  bool closing_ = false;
};

// The UTF-8 texts joined by line feeds: the candidate window's title, which
// outside tools read.
std::string window_title(const std::vector<std::string>& texts);

}  // namespace kiv::candidate
