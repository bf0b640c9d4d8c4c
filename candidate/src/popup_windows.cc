/*
 * Runs the candidate window and the extras panel, each kept in a guarded slot that is borrowed for
 * the length of an operation. Showing or refreshing lays out a scene, picks the side of the caret,
 * hands the scene to the animation state, paints it and starts the timer; timer steps then repaint
 * until the window is idle or has faded out. A window holds the module from its first update until
 * it is hidden at once, so the hold outlasts the fade. Borrows are given up before outside
 * callbacks for clicks and glyph warm-up run, because those may come back into this object.
 */
#include "candidate/src/popup_windows.h"

#include <algorithm>
#include <utility>

#include "candidate/src/placement.h"
#include "candidate/src/styles.h"
#include "ui/src/presenter.h"

namespace kiv::candidate {

namespace {

// Frames of a window go to the window system with the renderer's surface.
class WindowPresenter final : public ui::Presenter {
 public:
  WindowPresenter(WindowSystem& windows, WindowId window, ui::Renderer& surface)
      : windows_(windows), window_(window), surface_(surface) {}
  // The pixel view is ignored because the window system reads the frame from the renderer's
  // surface itself.
  void present(const ui::PixelView&, ui::PixelPoint position, std::uint8_t alpha) override {
    windows_.present(window_, surface_, position, alpha);
  }

 private:
  WindowSystem& windows_;
  WindowId window_;
  ui::Renderer& surface_;
};

// A window that is fading out is still visible but does not count as shown, so a show during the
// fade is a fresh one.
bool shown(const CandidateWindow& w) { return w.anim.visible && w.anim.phase == ui::Phase::kShowing; }

}  // namespace

std::string window_title(const std::vector<std::string>& texts) {
  std::string title;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i) title.push_back('\n');
    title += texts[i];
  }
  return title;
}

PopupWindows::PopupWindows(PopupConfig config) : config_(std::move(config)), art_(config_.install_dir) {
  relay_->windows = &config_.windows;
}

PopupWindows::~PopupWindows() {
  // Set before hiding so that no spares are made during destruction. Hiding comes before the relay
  // is cleared and stops the timers and returns the module holds; clearing under the mutex waits
  // for a post in progress, and later posts do nothing.
  closing_ = true;
  hide_all_now();
  std::lock_guard lock(relay_->mutex);
  relay_->windows = nullptr;
}

PopupWindows::Poster PopupWindows::poster() const {
  // Captures the relay and not this object, so a poster kept by another thread can still be called
  // after the windows are gone.
  return [relay = relay_](WindowId window, AppMessage message, std::uint64_t wparam) {
    // Held while posting, so the window system cannot go meanwhile.
    std::lock_guard lock(relay->mutex);
    if (relay->windows) relay->windows->post(window, message, wparam);
  };
}

void PopupWindows::create_window(Popup popup) {
  ui::StateGuard<CandidateWindow>& s = slot(popup);
  if (!s.empty()) return;
  CandidateWindow w;
  w.anim.panel = popup == Popup::kPanel;
  w.handle = config_.windows.create_popup(popup, *this);
  if (w.handle != kNoWindow && config_.make_renderer) {
    if (std::unique_ptr<ui::Renderer> renderer = config_.make_renderer()) {
      w.canvas = std::make_unique<ui::Canvas>(std::move(renderer), config_.text, config_.glyphs, w.handle,
                                              config_.drawing);
    }
  }
  // The slot is filled even when the window or its renderer could not be made, so users of it must
  // check the handle and the canvas.
  s.fill(std::move(w));
}

void PopupWindows::show_candidates(const core::Suggestions& view, const PanelContent* strip,
                                   ui::PixelRect caret, double font_size, std::string_view theme,
                                   std::string_view style_name, std::string_view crown,
                                   ClickCallback on_click) {
  create_window(Popup::kCandidates);
  const bool dark = theme_is_dark(theme, config_.system_dark);
  const StyleTag style = style_tag(style_name);
  auto borrowed = candidates_.write();
  if (!borrowed || (*borrowed)->handle == kNoWindow) return;
  CandidateWindow& w = **borrowed;
  WindowSystem& ws = config_.windows;
  const double now = this->now();
  w.on_click = std::move(on_click);
  w.anim.scale = dpi_scale(ws.dpi(w.handle));
  const ui::PixelRect work = ws.work_area_near({caret.left, caret.bottom});
  if (!w.canvas) return;

  const float F = float(font_size);
  // Laid out first as if below, because the side depends on the content height. Only when the
  // window goes above is it laid out again with in.above set.
  StyleInputs in{style, dark, crown, &view, F, strip, false};
  auto layout = build_style(*w.canvas, in, art_);
  if (!layout) return;
  const bool is_shown = shown(w);
  const bool above = place_above({caret, work, w.anim.scale, layout->height, is_shown, w.anim.below});
  if (above) {
    in.above = true;
    layout = build_style(*w.canvas, in, art_);
    if (!layout) return;
  }
  // Compares with what is on screen now, so it must come before the lines below overwrite the
  // style, theme and side.
  const bool reset = needs_fresh_show(is_shown, w.style, style, w.anim.dark, dark, w.anim.below, !above);
  w.style = style;
  w.anim.dark = dark;
  w.anim.anchor = caret;
  w.anim.below = !above;
  w.anim.work_area = work;
  w.anim.text_column_offset = text_column_offset(style, F);
  // The title is set only when the texts differ from the last ones shown; the same flag goes on to
  // the scene update.
  const bool changed = w.shown_texts != view.candidates;
  if (changed) {
    w.shown_texts = view.candidates;
    ws.set_title(w.handle, window_title(w.shown_texts));
  }
  const float width = layout->width + 2 * ui::kWindowMargin;
  const float height = layout->height + 2 * ui::kWindowMargin;
  update_window(w, std::move(layout->scene), width, height, now, reset, changed);
  const WindowId handle = w.handle;
  // Gives the slot back before the warm-up callback runs. The warm-up happens once per object, at
  // the first show that has a strip.
  borrowed.reset();
  if (strip && !warmed_up_ && config_.glyph_warm_up) {
    warmed_up_ = true;
    config_.glyph_warm_up(handle);
  }
}

void PopupWindows::update_window(CandidateWindow& w, ui::Scene scene, float width, float height,
                                 double now, bool reset, bool changed) {
  ui::update_scene(w.anim, std::move(scene), width, height, now, reset, changed);
  paint(w, now);
  if (w.handle != kNoWindow) config_.windows.show(w.handle);
  pin_module(w);
  run_timer_at(w, kAnimatingMs);
}

void PopupWindows::paint(CandidateWindow& w, double now) {
  if (!w.canvas) return;
  WindowPresenter presenter(config_.windows, w.handle, w.canvas->renderer());
  (void)ui::paint_window(w.anim, *w.canvas, presenter, config_.stopwatch, now);
}

void PopupWindows::pin_module(CandidateWindow& w) {
  // At most one hold per window, however many updates come, so that the single release in
  // hide_window_now balances it.
  if (w.module_pinned) return;
  w.module_pinned = true;
  config_.windows.hold_module();
}

void PopupWindows::run_timer_at(CandidateWindow& w, std::uint32_t ms) {
  // An unchanged interval is left alone: setting the timer anew on every refresh would keep
  // pushing its due time back, and frequent refreshes could hold up the animation.
  if (ms == w.timer_ms || w.handle == kNoWindow) return;
  w.timer_ms = ms;
  if (ms == 0) {
    config_.windows.kill_timer(w.handle);
  } else {
    config_.windows.set_timer(w.handle, ms);
  }
}

void PopupWindows::timer_step(CandidateWindow& w, double now) {
  // The fade ends here, by elapsed time, and the real hide follows. A window that is already
  // invisible takes the same path, which also stops its timer.
  const bool faded = w.anim.phase == ui::Phase::kHiding && now - w.anim.hide_since >= ui::kHideSeconds;
  if (faded || !w.anim.visible) {
    hide_window_now(w);
    return;
  }
  paint(w, now);
  run_timer_at(w, wanted_timer_interval(w.anim, now));
}

void PopupWindows::start_hiding(CandidateWindow& w, double now) {
  if (!shown(w)) return;
  // Read while the phase is still kShowing, so that a window hidden halfway through its appearance
  // fades from the opacity it has reached instead of jumping to full.
  const float opacity = ui::transition_value(w.anim, now);
  w.anim.phase = ui::Phase::kHiding;
  w.anim.hide_since = now;
  w.anim.hide_from_opacity = opacity;
  // Clicks during the fade no longer reach the caller.
  w.on_click.reset();
  pin_module(w);
  run_timer_at(w, kAnimatingMs);
}

void PopupWindows::hide_candidates() {
  if (auto w = candidates_.write()) start_hiding(**w, now());
  hide_extras_panel();
}

void PopupWindows::hide_extras_panel() {
  if (auto w = panel_.write()) {
    start_hiding(**w, now());
    (*w)->content.reset();
  }
}

void PopupWindows::hide_all_now() {
  if (auto w = candidates_.write()) hide_window_now(**w);
  if (auto w = panel_.write()) hide_window_now(**w);
}

void PopupWindows::hide_window_now(CandidateWindow& w) {
  ui::AnimatedWindow& a = w.anim;
  a.phase = ui::Phase::kShowing;
  a.visible = false;
  a.scene.reset();
  a.transitions.clear();
  a.leaving.clear();
  a.highlight.reset();
  a.glide.reset();
  w.on_click.reset();
  w.content.reset();
  if (w.handle != kNoWindow) config_.windows.hide(w.handle);
  // Interval 0 kills the timer and clears timer_ms, so the next show sets it again even at the
  // same interval.
  run_timer_at(w, 0);
  if (w.module_pinned) {
    w.module_pinned = false;
    config_.windows.release_module();
  }
  // A picture that failed may be there at the next show.
  if (w.canvas) {
    w.canvas->forget_failed_glyphs();
    w.canvas->forget_shadow();
  }
  // Hidden, the window waits for nothing: the process readies what a
  // window made at once beside this one would have to make anew.
  if (config_.drawing && !closing_) config_.drawing->make_spares();
}

bool PopupWindows::candidate_window_shown() {
  auto w = candidates_.write();
  return w && shown(**w);
}

void PopupWindows::refresh_extras_panel(bool force_placement) {
  if (auto w = panel_.write()) refresh_extras_panel(**w, now(), force_placement);
}

void PopupWindows::refresh_extras_panel(CandidateWindow& panel, double now, bool force_placement) {
  if (!panel.content || !panel.canvas || !config_.panel_layout) return;
  const PanelContent content = *panel.content;
  const core::Recent recent = panel.recent;
  // The layouter works on a copy of the scroll state, and the old state is put back if there is no
  // layout, so a failed refresh loses neither the offset nor a pending jump.
  const PanelScroll before = std::exchange(panel.scroll, PanelScroll{});
  PanelScroll scroll = before;
  std::optional<PanelLayout> layout =
      config_.panel_layout(*panel.canvas, panel.anim.dark, content, recent, kPanelGridLimit, scroll);
  if (!layout) {
    panel.scroll = before;
    return;
  }
  const ui::AnimatedWindow& a = panel.anim;
  // The room on each side in DIPs, less a gap of 6. With the anchor's bottom at 500, the work
  // area's at 1040 and scale 1.5, that is 540 / 1.5 - 6 = 354.
  const float below_space = float(double(a.work_area.bottom) - a.anchor.bottom) / a.scale - 6;
  const float above_space = float(double(a.anchor.top) - a.work_area.top) / a.scale - 6;
  const float m = layout->height;
  const bool below = panel_goes_below(below_space, above_space, m, a.below, force_placement);
  const float space = below ? below_space : above_space;
  if (m > space) {
    // The second layout starts again from the state before the first, since the first call may
    // have changed it; otherwise one scroll change could be applied twice. The side chosen from
    // the first height is kept.
    scroll = before;
    layout = config_.panel_layout(*panel.canvas, a.dark, content, recent,
                                  panel_grid_limit(space, m, layout->grid_height, layout->least_grid), scroll);
    if (!layout) {
      panel.scroll = before;
      return;
    }
  }
  panel.scroll = scroll;
  // Moving to the other side starts a fresh show, as a forced placement does.
  const bool reset = force_placement || below != a.below;
  panel.anim.below = below;
  update_window(panel, std::move(layout->scene), layout->width + 2 * ui::kWindowMargin,
                layout->height + 2 * ui::kWindowMargin, now, reset, false);
}

void PopupWindows::on_timer(Popup popup) {
  if (auto w = slot(popup).write()) timer_step(**w, now());
}

void PopupWindows::on_click(Popup popup, ui::PixelPoint point) {
  auto w = slot(popup).write();
  if (!w) return;
  const double now = this->now();
  const std::optional<ui::ClickAction> action = hit_test((*w)->anim, point, now);
  // The callback is copied and the slot given back before anything is called, because the callback
  // may show or hide windows, and the jump below borrows the panel, which may be this very slot.
  const ClickCallback callback = (*w)->on_click;
  w.reset();
  if (!action) return;
  // Section jumps are handled inside the panel and not reported to the callback.
  if (action->tag == ui::ClickAction::kJumpToSection) {
    if (auto panel = panel_.write()) {
      (*panel)->scroll.jump_pending = true;
      (*panel)->scroll.jump_section = action->index;
      refresh_extras_panel(**panel, now, false);
    }
    return;
  }
  if (callback && *callback) (*callback)(*action);
}

// Turns an action into a point on the window and sends it through on_click, so it takes the same
// path as a real click. True means that a point was found, not that a callback ran; a window that
// is fading out gives false.
bool PopupWindows::click_item(const ui::ClickAction& action) {
  const bool on_panel = action.tag == ui::ClickAction::kExtrasTab || action.tag == ui::ClickAction::kExtrasCell ||
                        action.tag == ui::ClickAction::kJumpToSection;
  const Popup popup = on_panel ? Popup::kPanel : Popup::kCandidates;
  std::optional<ui::PixelPoint> point;
  if (auto w = slot(popup).write()) {
    if (shown(**w)) point = action_point((*w)->anim, action, now());
  }
  if (!point) return false;
  on_click(popup, *point);
  return true;
}

// A delta of 120 moves the offset by -48 DIPs, and -60 by +24. The offset is not limited here but
// passed to the layouter, which may change it. Wheel turns over the panel count as handled even
// when its slot cannot be borrowed.
bool PopupWindows::on_wheel(Popup popup, int delta) {
  if (popup != Popup::kPanel) return false;
  if (auto w = panel_.write()) {
    (*w)->scroll.offset += float(delta) / 120.0f * -48.0f;
    refresh_extras_panel(**w, now(), false);
  }
  return true;
}

std::int64_t PopupWindows::on_app(Popup popup, AppMessage message, std::uint64_t wparam) {
  switch (message) {
    case AppMessage::kRowCentre: {
      auto w = candidates_.write();
      // Asks the candidate window whichever pop-up got the message; -1 when its slot cannot be
      // borrowed.
      return w ? row_centre((*w)->anim, wparam, now()) : -1;
    }
    case AppMessage::kClipboardReady: {
      auto w = panel_.write();
      // A refresh matters only while the clipboard tab is open on a panel that is not fading out.
      if (w && (*w)->content && shown(**w) && (*w)->content->tab == core::kClipboardTab) {
        refresh_extras_panel(**w, now(), false);
      }
      return 0;
    }
    // Paints nothing here: it brings the timer back to the animation interval, and the next step
    // paints the new glyphs. An invisible window is left alone, so a late notice cannot start its
    // timer or take a module hold.
    case AppMessage::kGlyphsReady: {
      auto w = slot(popup).write();
      if (w && (*w)->anim.visible) {
        (*w)->anim.previous_idle = false;
        pin_module(**w);
        run_timer_at(**w, kAnimatingMs);
      }
      return 0;
    }
  }
  return 0;
}

}  // namespace kiv::candidate
