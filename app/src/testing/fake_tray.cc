/*
 * Plays the tray's host, message loop and workers without a real desktop, real waiting or threads.
 * The host records each request and answers from queues the test fills. The loop delivers posted
 * messages first, then moves the fake clock to the next timer. Started work stays queued until the
 * test runs it.
 */
#include "app/src/testing/fake_tray.h"

#include "core/src/base/utf.h"

namespace kiv::app::testing {

bool FakeTrayHost::modify(const TrayChange& change) {
  changes.push_back(change);
  // The change is logged even when it is turned down, but the tooltip then stays as it was.
  if (!accepts || !shown) return false;
  if (change.tip) tip_ = *change.tip;
  return true;
}

void FakeTrayHost::add_icon(const std::u16string& tip) {
  added.push_back(tip);
  tip_ = tip;
  shown = true;
}

void FakeTrayHost::remove_icon() {
  ++removed;
  shown = false;
}

std::optional<int> FakeTrayHost::show_menu(const std::vector<MenuItem>& items) {
  menus.push_back(items);
  // An empty queue and a queued nullopt both dismiss the menu.
  if (picks.empty()) return std::nullopt;
  const std::optional<int> pick = picks.front();
  picks.pop_front();
  return pick;
}

BoxAnswer FakeTrayHost::show_box(const BoxRequest& box) {
  boxes.push_back(box);
  if (answers.empty()) return box.buttons == BoxButtons::kYesNo ? BoxAnswer::kNo : BoxAnswer::kOk;
  const BoxAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

std::vector<std::string> FakeTrayHost::balloon_titles() const {
  std::vector<std::string> titles;
  for (const TrayChange& change : changes) {
    if (change.balloon) titles.push_back(core::utf16_to_utf8(change.balloon->title));
  }
  return titles;
}

std::string FakeTrayHost::tip() const { return core::utf16_to_utf8(tip_); }

void FakeMessageLoop::post(TrayMessage message) {
  const std::lock_guard lock(mutex_);
  posted_.push_back(message);
}

void FakeMessageLoop::set_timer(int id, std::chrono::milliseconds period) {
  // Setting an id again replaces its period and counts from now: at 10 s with a period of 5 s it
  // is next due at 15 s.
  timers_[id] = Timer{period, clock_.now() + period};
}

void FakeMessageLoop::quit() { quit_ = true; }

std::optional<TrayMessage> FakeMessageLoop::next_posted() {
  const std::lock_guard lock(mutex_);
  if (posted_.empty()) return std::nullopt;
  TrayMessage message = posted_.front();
  posted_.pop_front();
  return message;
}

void FakeMessageLoop::run(const std::function<void(const TrayMessage&)>& handle) {
  // The day is only a slice of virtual time; slices repeat until quit() is called.
  while (!run_for(std::chrono::hours(24), handle)) {
  }
}

bool FakeMessageLoop::run_for(std::chrono::milliseconds span, const std::function<void(const TrayMessage&)>& handle) {
  const auto end = clock_.now() + span;
  while (!quit_) {
    if (std::optional<TrayMessage> message = next_posted()) {
      handle(*message);
      continue;
    }
    // The timer due first; as on Windows, a timer whose time passed while
    // the loop was busy fires once, not once per period missed.
    auto due = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      // The strict comparison lets the lower id go first when two timers are due together.
      if (due == timers_.end() || it->second.next < due->second.next) due = it;
    }
    // A timer due exactly at the end of the span still fires.
    if (due == timers_.end() || due->second.next > end) break;
    const auto now = clock_.now();
    if (due->second.next > now) clock_.advance(due->second.next - now);
    // Counted from the present, not from the missed time: a 10 s timer due at 10 s but reached at
    // 35 s fires once and is next due at 45 s. Set before the handler runs, so a set_timer() there
    // has the last word.
    due->second.next = clock_.now() + due->second.period;
    ++fired_[due->first];
    handle({TrayMessage::Kind::kTimer, static_cast<uint32_t>(due->first)});
  }
  // Uses up the rest of the span: with a 10 s timer and a span of 25 s, it fires at 10 and 20, and
  // the clock ends at 25. After quit() the clock stays put.
  if (!quit_ && clock_.now() < end) clock_.advance(end - clock_.now());
  return quit_;
}

std::map<int, std::chrono::milliseconds> FakeMessageLoop::timers() const {
  std::map<int, std::chrono::milliseconds> periods;
  for (const auto& [id, timer] : timers_) periods[id] = timer.period;
  return periods;
}

bool FakeWorkers::start(std::function<void()> work) {
  const std::lock_guard lock(mutex_);
  if (refuse) return false;
  ++started;
  waiting_.push_back(std::move(work));
  return true;
}

int FakeWorkers::run_all() {
  int ran = 0;
  for (;;) {
    std::function<void()> work;
    {
      const std::lock_guard lock(mutex_);
      if (waiting_.empty()) return ran;
      work = std::move(waiting_.front());
      waiting_.pop_front();
    }
    // Runs outside the lock, so the work may call start(); what it adds is run in this same call.
    work();
    ++ran;
  }
}

size_t FakeWorkers::waiting() const {
  const std::lock_guard lock(mutex_);
  return waiting_.size();
}

}  // namespace kiv::app::testing
