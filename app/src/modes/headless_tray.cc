/*
 * Carries the tray over JSON lines on two descriptors, with one poll loop behind everything. run()
 * hands out queued messages and calls pump() only when the queue is empty; bytes that pump() reads
 * pass through take_input(), take_lines() and take_line(), which queue a message or fill answer_.
 * A question writes its line and then pumps through ask(), so events arriving meanwhile stay
 * queued until run() continues. The queue is shared between threads under mutex_, while SIGTERM
 * reaches the loop through a file-wide pipe.
 */
#include "app/src/modes/headless_tray.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "app/src/update/posix_write.h"
#include "core/src/base/utf.h"

namespace kiv::app {

namespace {

using json = nlohmann::json;

// The write end of the signal's pipe, for the handler (which may only make
// async-signal-safe calls). A handler, unlike a blocked signal, is not
// inherited by the programs the updater starts.
volatile sig_atomic_t g_signal_fd = -1;

void on_terminate(int) {
  const int fd = g_signal_fd;
  if (fd < 0) return;
  // The handler may interrupt code that is about to look at errno, so a failing write here must
  // not change it.
  const int saved = errno;
  const char byte = 't';
  (void)!::write(fd, &byte, 1);
  errno = saved;
}

int g_signal_pipe[2] = {-1, -1};
struct sigaction g_previous {};

// Needs a non-blocking descriptor: the loop ends when read() fails on the empty pipe, where a
// blocking one would hang.
void drain(int fd) {
  char buffer[64];
  while (::read(fd, buffer, sizeof buffer) > 0) {
  }
}

std::string utf8(const std::u16string& text) { return core::utf16_to_utf8(text); }

const std::map<std::string, TrayMessage, std::less<>>& input_events() {
  static const std::map<std::string, TrayMessage, std::less<>> events = {
      {"select", {TrayMessage::Kind::kIcon, kIconSelect}},
      {"key-select", {TrayMessage::Kind::kIcon, kIconKeySelect}},
      {"context-menu", {TrayMessage::Kind::kIcon, kIconContextMenu}},
      {"balloon-click", {TrayMessage::Kind::kIcon, kIconBalloonClick}},
      {"shell-restarted", {TrayMessage::Kind::kShellRestarted, 0}},
      {"close", {TrayMessage::Kind::kClose, 0}},
  };
  return events;
}

void complain(const std::string& line, std::string_view why) {
  // A string_view need not end in a null character, so its length goes in as the precision.
  std::fprintf(stderr, "kiv: ignored input (%.*s): %s\n", static_cast<int>(why.size()), why.data(),
               line.c_str());
}

}  // namespace

HeadlessTray::HeadlessTray(int in, int out, const core::MonotonicClock& clock) : in_(in), out_(out), clock_(clock) {
  // With -1 in both ends, poll() ignores the entry and post() skips its write.
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
  if (::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    // Set before the handler is installed, so that the first signal already finds its pipe.
    g_signal_fd = g_signal_pipe[1];
    struct sigaction action {};
    action.sa_handler = &on_terminate;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes interrupted reads and writes, but poll() still returns early; pump()
    // treats that as nothing arrived, and the next poll() sees the byte.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &g_previous);
  }
}

HeadlessTray::~HeadlessTray() {
  if (g_signal_pipe[0] >= 0) {
    ::sigaction(SIGTERM, &g_previous, nullptr);
    // The order matters: the old handler returns first, then the number is hidden, then the pipe
    // is closed. Otherwise a late signal could write to a closed or reused descriptor.
    g_signal_fd = -1;
    ::close(g_signal_pipe[0]);
    ::close(g_signal_pipe[1]);
    g_signal_pipe[0] = g_signal_pipe[1] = -1;
  }
  if (wake_[0] >= 0) {
    ::close(wake_[0]);
    ::close(wake_[1]);
  }
}

bool HeadlessTray::write_line(const json& line) {
  // Without indentation, and with line breaks inside strings escaped, each message stays on one
  // line. Invalid UTF-8 is replaced, where the default would throw.
  std::string text = line.dump(-1, ' ', false, json::error_handler_t::replace);
  text.push_back('\n');
  return write_all(out_, text);
}

bool HeadlessTray::modify(const TrayChange& change) {
  if (!shown_) return false;
  json line = {{"icon", "modify"}};
  if (change.tip) line["tip"] = utf8(*change.tip);
  if (change.balloon) {
    line["balloon"] = {{"title", utf8(change.balloon->title)}, {"text", utf8(change.balloon->text)}};
  }
  return write_line(line);
}

void HeadlessTray::add_icon(const std::u16string& tip) {
  // After a failed write the icon counts as not shown, and modify() refuses.
  shown_ = write_line({{"icon", "add"}, {"tip", utf8(tip)}});
}

void HeadlessTray::remove_icon() {
  (void)write_line({{"icon", "remove"}});
  shown_ = false;
}

std::optional<int> HeadlessTray::show_menu(const std::vector<MenuItem>& items) {
  json menu = json::array();
  for (const MenuItem& item : items) {
    if (item.separator) {
      menu.push_back({{"separator", true}});
    } else {
      menu.push_back({{"id", item.id}, {"text", item.text}, {"enabled", item.enabled}});
    }
  }
  if (!write_line({{"menu", menu}})) return std::nullopt;
  const std::optional<std::string> answer = ask(Asking::kMenu);
  if (!answer) return std::nullopt;
  // This parse cannot fail: take_line() has already accepted the same text as an object with a
  // "pick".
  const json pick = json::parse(*answer)["pick"];
  if (pick.is_number_integer()) return pick.get<int>();
  return std::nullopt;
}

BoxAnswer HeadlessTray::show_box(const BoxRequest& box) {
  const bool yes_no = box.buttons == BoxButtons::kYesNo;
  const json line = {{"box",
                      {{"caption", box.caption},
                       {"text", box.text},
                       {"icon", box.icon == BoxIcon::kError ? "error" : "information"},
                       {"buttons", yes_no ? "yes-no" : "ok"}}}};
  if (!write_line(line)) return BoxAnswer::kDismissed;
  const std::optional<std::string> answer = ask(Asking::kBox);
  if (!answer) return BoxAnswer::kDismissed;
  const json said = json::parse(*answer)["answer"];
  // An answer counts only if the box has that button, so "yes" to an OK box falls through to
  // kDismissed.
  if (said == "yes" && yes_no) return BoxAnswer::kYes;
  if (said == "no" && yes_no) return BoxAnswer::kNo;
  if (said == "ok" && !yes_no) return BoxAnswer::kOk;
  return BoxAnswer::kDismissed;
}

std::optional<std::string> HeadlessTray::ask(Asking what) {
  asking_ = what;
  answer_.reset();
  while (!answer_ && !ending_) {
    // Buffered lines come before the check for closed input, so an answer read just before the end
    // still counts. ending_ is never cleared: after SIGTERM each later question returns at once.
    if (take_lines()) continue;
    if (!input_open_) break;
    pump(std::nullopt);
  }
  asking_ = Asking::kNothing;
  // The answer must be emptied here, because take_lines() takes nothing while one is held.
  return std::exchange(answer_, std::nullopt);
}

void HeadlessTray::post(TrayMessage message) {
  // Queued before the byte is written, so the woken loop finds the message. A full pipe loses
  // nothing, as the bytes in it wake the loop anyway.
  enqueue(message);
  if (wake_[1] >= 0) {
    const char byte = 'w';
    (void)!::write(wake_[1], &byte, 1);
  }
}

void HeadlessTray::enqueue(TrayMessage message) {
  const std::lock_guard lock(mutex_);
  queue_.push_back(message);
}

std::optional<TrayMessage> HeadlessTray::next_message() {
  const std::lock_guard lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  // Copied out under the lock and handled after it is released, so a handler may itself call
  // post().
  TrayMessage message = queue_.front();
  queue_.pop_front();
  return message;
}

void HeadlessTray::set_timer(int id, std::chrono::milliseconds period) {
  timers_[id] = Timer{period, clock_.now() + period};
}

void HeadlessTray::quit() { quit_ = true; }

void HeadlessTray::run(const std::function<void(const TrayMessage&)>& handle) {
  while (!quit_) {
    if (std::optional<TrayMessage> message = next_message()) {
      handle(*message);
      continue;
    }
    std::optional<TimePoint> deadline;
    for (const auto& [id, timer] : timers_) {
      if (!deadline || timer.next < *deadline) deadline = timer.next;
    }
    pump(deadline);
    const TimePoint now = clock_.now();
    for (auto& [id, timer] : timers_) {
      if (timer.next > now) continue;
      // Counted from now, not from the missed time, so a late loop gets one message instead of a
      // burst: a 30 s timer set at 0 and seen at 95 fires once, then at 125.
      timer.next = now + timer.period;
      enqueue({TrayMessage::Kind::kTimer, static_cast<uint32_t>(id)});
    }
  }
}

void HeadlessTray::pump(std::optional<TimePoint> deadline) {
  // Lines left over from an earlier read come first.
  if (take_lines()) return;
  // Ended input is passed as -1, since a closed pipe would report a hang-up on each poll() and
  // keep the loop spinning.
  pollfd fds[3] = {{input_open_ ? in_ : -1, POLLIN, 0}, {wake_[0], POLLIN, 0}, {g_signal_pipe[0], POLLIN, 0}};
  int timeout = -1;
  if (deadline) {
    // Rounded up so that 0.4 ms left waits 1 ms instead of spinning at 0. A deadline already past
    // gives 0, as a negative timeout would wait without limit.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - clock_.now());
    timeout = static_cast<int>(std::max<int64_t>(0, left.count()));
  }
  if (::poll(fds, 3, timeout) <= 0) return;
  if ((fds[2].revents & POLLIN) != 0) {
    drain(g_signal_pipe[0]);
    ending_ = true;
    enqueue({TrayMessage::Kind::kEndSession, 1});
  }
  if ((fds[1].revents & POLLIN) != 0) drain(wake_[0]);
  if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) take_input();
}

void HeadlessTray::take_input() {
  char buffer[4096];
  const ssize_t n = ::read(in_, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return;
  if (n <= 0) {
    input_open_ = false;
    return;
  }
  input_.append(buffer, static_cast<size_t>(n));
  (void)take_lines();
}

bool HeadlessTray::take_lines() {
  bool took = false;
  // An answer ends the run: the lines after it belong to what comes next.
  for (size_t end = input_.find('\n'); end != std::string::npos && !answer_; end = input_.find('\n')) {
    std::string line = input_.substr(0, end);
    input_.erase(0, end + 1);
    // Set for blank and rejected lines too: it says that input_ has moved on, not that something
    // was accepted.
    took = true;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) take_line(line);
  }
  return took;
}

void HeadlessTray::take_line(const std::string& line) {
  const json value = json::parse(line, nullptr, false);
  // A failed parse yields a discarded value instead of throwing, and that is no object either.
  if (!value.is_object()) return complain(line, "not a JSON object");
  if (value.contains("event")) {
    const json& name = value["event"];
    const auto& events = input_events();
    const auto found = name.is_string() ? events.find(name.get<std::string>()) : events.end();
    if (found == events.end()) return complain(line, "no such event");
    return enqueue(found->second);
  }
  const bool pick = value.contains("pick");
  const bool answer = value.contains("answer");
  // The reply must fit the open question. A pick while a box is open is reported, and the box
  // keeps waiting.
  if ((pick && asking_ == Asking::kMenu) || (answer && asking_ == Asking::kBox)) {
    answer_ = line;
    return;
  }
  if (pick || answer) return complain(line, pick ? "no menu is open" : "no message box is open");
  complain(line, "neither an event, a pick nor an answer");
}

std::unique_ptr<PlatformTray> platform_tray(const core::MonotonicClock& clock) {
  return std::make_unique<HeadlessTray>(STDIN_FILENO, STDOUT_FILENO, clock);
}

}  // namespace kiv::app
