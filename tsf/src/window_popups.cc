#include "tsf/src/window_popups.h"

#include "candidate/src/extras_panel.h"

namespace kiv::tsf {

candidate::PopupWindows* WindowPopups::mine(bool create) {
  const std::thread::id me = std::this_thread::get_id();
  {
    std::lock_guard lock(mutex_);
    if (const auto it = threads_.find(me); it != threads_.end()) return &it->second->windows();
    if (!create || failed_.contains(me)) return nullptr;
  }
  // Made outside the lock: opening a display or registering a window class
  // may take a while, and other threads go on meanwhile.
  std::unique_ptr<ThreadPopups> made = make_ ? make_() : nullptr;
  std::lock_guard lock(mutex_);
  if (!made) {
    failed_.insert(me);
    return nullptr;
  }
  return &threads_.emplace(me, std::move(made)).first->second->windows();
}

void WindowPopups::show_candidates(const CandidateView& view, ClickCallback on_click) {
  candidate::PopupWindows* popups = mine(true);
  if (!popups) return;
  const ui::PixelRect caret{view.caret.left, view.caret.top, view.caret.right, view.caret.bottom};
  popups->show_candidates(view.list, view.strip ? &*view.strip : nullptr, caret, view.font_size, view.theme,
                          view.style, view.crown, std::move(on_click));
}

void WindowPopups::hide_candidates() {
  if (candidate::PopupWindows* popups = mine(false)) popups->hide_candidates();
}

void WindowPopups::show_extras_panel(const PanelView& view, ClickCallback on_click) {
  candidate::PopupWindows* popups = mine(false);
  if (!popups) return;  // the panel opens only beside a shown candidate window
  candidate::show_extras_panel(*popups, view.content, view.recent, view.dark, std::move(on_click), history_);
}

void WindowPopups::hide_extras_panel() {
  if (candidate::PopupWindows* popups = mine(false)) popups->hide_extras_panel();
}

void WindowPopups::hide_windows_now() {
  std::unique_ptr<ThreadPopups> gone;
  {
    std::lock_guard lock(mutex_);
    const auto it = threads_.find(std::this_thread::get_id());
    if (it == threads_.end()) return;
    gone = std::move(it->second);
    threads_.erase(it);
  }
  // Destroyed here, outside the lock: the windows hide at once and go.
}

bool WindowPopups::candidate_window_shown() {
  candidate::PopupWindows* popups = mine(false);
  return popups && popups->candidate_window_shown();
}

}  // namespace kiv::tsf
