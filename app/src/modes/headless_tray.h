// The tray updater's notification area on Linux, without a desktop: the
// icon, its changes, menus and message boxes are JSON lines on standard
// output, and picks, answers and icon events are JSON lines read from
// standard input, so the updater can be driven from a terminal or a test.
// SIGTERM stands for the end of the logon.
//
// Written:   {"icon":"add","tip":T}   {"icon":"remove"}
//            {"icon":"modify","tip":T,"balloon":{"title":T,"text":T}}
//            {"menu":[{"id":N,"text":T,"enabled":B} or {"separator":true}]}
//            {"box":{"caption":T,"text":T,"icon":"information"|"error",
//                    "buttons":"ok"|"yes-no"}}
// Read:      {"event":"select"|"key-select"|"context-menu"|"balloon-click"|
//                     "shell-restarted"|"close"}
//            {"pick":N} or {"pick":null}, after a menu
//            {"answer":"ok"|"yes"|"no"}, after a box
// A line that says nothing of these is reported on standard error and
// dropped. When standard input ends, a waiting menu or box is dismissed
// and the updater goes on until it is ended.
//
// One thread (the main one) runs the loop and asks the questions, polling
// standard input, a wake pipe for post() and the signal's pipe together;
// post() may be called from any thread. One HeadlessTray per process: it
// owns the SIGTERM handler while it lives.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/src/modes/tray_host.h"
#include "core/src/platform/clock.h"

namespace kiv::app {

class HeadlessTray final : public PlatformTray {
 public:
  // `in` and `out` are file descriptors; the clock paces the timers.
  HeadlessTray(int in, int out, const core::MonotonicClock& clock);
  ~HeadlessTray() override;
  HeadlessTray(const HeadlessTray&) = delete;
  HeadlessTray& operator=(const HeadlessTray&) = delete;

  bool create() override { return true; }
  bool modify(const TrayChange& change) override;
  void add_icon(const std::u16string& tip) override;
  void remove_icon() override;
  std::optional<int> show_menu(const std::vector<MenuItem>& items) override;
  BoxAnswer show_box(const BoxRequest& box) override;

  void post(TrayMessage message) override;
  void set_timer(int id, std::chrono::milliseconds period) override;
  void quit() override;
  void run(const std::function<void(const TrayMessage&)>& handle) override;

 private:
  enum class Asking { kNothing, kMenu, kBox };
  using TimePoint = std::chrono::steady_clock::time_point;

  bool write_line(const nlohmann::json& line);
  // Waits for input, a post or the signal until `deadline` (none: until
  // something arrives) and takes in whatever came.
  void pump(std::optional<TimePoint> deadline);
  void take_input();
  // Takes the whole lines read so far, up to an answer; whether any.
  bool take_lines();
  void take_line(const std::string& line);
  void enqueue(TrayMessage message);
  std::optional<TrayMessage> next_message();
  // Waits until the question is answered or cannot be any more.
  std::optional<std::string> ask(Asking what);

  int in_;
  int out_;
  const core::MonotonicClock& clock_;
  int wake_[2] = {-1, -1};
  bool input_open_ = true;
  std::string input_;
  bool shown_ = false;
  bool quit_ = false;
  bool ending_ = false;

  struct Timer {
    std::chrono::milliseconds period;
    TimePoint next;
  };
  std::map<int, Timer> timers_;

  Asking asking_ = Asking::kNothing;
  std::optional<std::string> answer_;  // the answering line, kept as text

  std::mutex mutex_;
  std::deque<TrayMessage> queue_;  // under mutex_
};

}  // namespace kiv::app
