// The tray updater's seams for tests, on virtual time:
//   FakeTrayHost     records the icon, its changes, menus and boxes, and
//                    answers menus and boxes from scripted picks;
//   FakeMessageLoop  a queue and timers on a fake monotonic clock (which
//                    carries a wall clock when the test gives one): run_for()
//                    hands over what is posted and fires the timers that
//                    fall due as it moves the clock on, without sleeping;
//   FakeWorkers      keeps started workers until run_all() runs them on the
//                    test's thread, or refuses to start them.
// The host and the loop belong to the test's thread; post() and the
// workers' start() may be called from any thread.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/src/modes/tray_host.h"
#include "core/src/testing/fake_clock.h"

namespace kiv::app::testing {

class FakeTrayHost final : public TrayHost {
 public:
  bool modify(const TrayChange& change) override;
  void add_icon(const std::u16string& tip) override;
  void remove_icon() override;
  std::optional<int> show_menu(const std::vector<MenuItem>& items) override;
  BoxAnswer show_box(const BoxRequest& box) override;

  // Whether balloons and tooltips are taken.
  bool accepts = true;
  // Answers for the next menus (none: dismissed) and boxes; without one a
  // menu is dismissed and a box answered kOk (kNo for a yes/no box).
  std::deque<std::optional<int>> picks;
  std::deque<BoxAnswer> answers;

  // The tooltip of every add, oldest first; whether the icon is there now.
  std::vector<std::u16string> added;
  bool shown = false;
  int removed = 0;
  std::vector<TrayChange> changes;
  std::vector<std::vector<MenuItem>> menus;
  std::vector<BoxRequest> boxes;

  // The balloons among the changes, as UTF-8 titles.
  std::vector<std::string> balloon_titles() const;
  // The tooltip the icon shows now, as UTF-8.
  std::string tip() const;

 private:
  std::u16string tip_;
};

class FakeMessageLoop final : public MessageLoop {
 public:
  explicit FakeMessageLoop(core::testing::FakeMonotonicClock& clock) : clock_(clock) {}

  void post(TrayMessage message) override;
  void set_timer(int id, std::chrono::milliseconds period) override;
  void quit() override;
  // Runs until quit(), moving the clock from timer to timer.
  void run(const std::function<void(const TrayMessage&)>& handle) override;

  // Hands over what is posted and the timers that fall due until `span`
  // of virtual time has passed or quit() was called; whether it was.
  bool run_for(std::chrono::milliseconds span, const std::function<void(const TrayMessage&)>& handle);
  bool quit_called() const { return quit_; }
  // The timers set, by id, with their periods.
  std::map<int, std::chrono::milliseconds> timers() const;
  // How many of each timer have fired.
  std::map<int, int> fired() const { return fired_; }

 private:
  struct Timer {
    std::chrono::milliseconds period;
    std::chrono::steady_clock::time_point next;
  };
  std::optional<TrayMessage> next_posted();

  core::testing::FakeMonotonicClock& clock_;
  std::mutex mutex_;
  std::deque<TrayMessage> posted_;  // under mutex_
  std::map<int, Timer> timers_;
  std::map<int, int> fired_;
  bool quit_ = false;
};

class FakeWorkers final : public WorkerStarter {
 public:
  [[nodiscard]] bool start(std::function<void()> work) override;
  // Runs the kept workers (and those they start) in order; how many ran.
  int run_all();
  size_t waiting() const;
  // Starts that are refused from now on.
  bool refuse = false;
  int started = 0;

 private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> waiting_;
};

}  // namespace kiv::app::testing
