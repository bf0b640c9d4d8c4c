// The text service's pop-ups as real windows: the candidate window's
// PopupWindows of each UI thread, behind the PopupHost seam. A thread's
// pop-ups (their window system, text engine and windows) are made the
// first time that thread shows one and dropped at its deactivation
// (hide_windows_now), on that thread, so every window is made, used and
// destroyed by the thread it belongs to.
//
// Used on Windows over the layered windows and under kiv-sim --window over
// X11. One per process, owned by the Platform; any UI thread calls it, and
// only the map of threads is shared (under its mutex, never held while a
// window runs).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "candidate/src/clipboard_history.h"
#include "candidate/src/popup_windows.h"
#include "tsf/src/popup_host.h"

namespace kiv::tsf {

// One UI thread's pop-ups and what they draw with.
class ThreadPopups {
 public:
  virtual ~ThreadPopups() = default;
  virtual candidate::PopupWindows& windows() = 0;
};

// Makes the calling thread's pop-ups; none when its windows cannot be had
// (that thread then shows nothing).
using MakeThreadPopups = std::function<std::unique_ptr<ThreadPopups>()>;

class WindowPopups final : public PopupHost {
 public:
  WindowPopups(MakeThreadPopups make, std::shared_ptr<candidate::ClipboardHistory> history)
      : make_(std::move(make)), history_(std::move(history)) {}

  void show_candidates(const CandidateView& view, ClickCallback on_click) override;
  void hide_candidates() override;
  void show_extras_panel(const PanelView& view, ClickCallback on_click) override;
  void hide_extras_panel() override;
  void hide_windows_now() override;
  bool candidate_window_shown() override;

  // The calling thread's windows, made when `create`; none without.
  candidate::PopupWindows* mine(bool create);

 private:
  MakeThreadPopups make_;
  std::shared_ptr<candidate::ClipboardHistory> history_;
  std::mutex mutex_;
  std::map<std::thread::id, std::unique_ptr<ThreadPopups>> threads_;
  // Threads whose pop-ups could not be made: not tried again.
  std::set<std::thread::id> failed_;
};

}  // namespace kiv::tsf
