/*
 * Runs the simulated application from a terminal. One loop waits for typed bytes, the next timer
 * or the library's windows, passes the bytes to Screen::feed, lets timers and the document catch
 * up, and redraws. Screen sorts the bytes into keys for the application, one command letter after
 * Ctrl+], and the ':' line; that mode is kept between reads. RawMode must be in force before the
 * first draw, and its destructor gives the terminal back last.
 */
#include "tools/kiv-sim/interactive.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

#include "tools/kiv-sim/terminal_keys.h"

namespace kiv::sim {

namespace {

// The terminal without line editing, echo or signals while it lives.
class RawMode {
 public:
  RawMode() {
    // Without saved settings there is nothing to put back, so active_ stays false and the
    // destructor leaves the terminal alone.
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    // With OPOST off a line feed no longer returns the cursor to the left, which is why draw()
    // ends its lines with \r\n.
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    // A read waits for at least one byte, so a read of 0 bytes means the end of the input.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0;
  }
  ~RawMode() {
    if (active_) (void)tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;
  bool active() const { return active_; }

 private:
  termios saved_{};
  bool active_ = false;
};

// A terminal may take part of the text: the rest is written from where it stopped, a write
// interrupted by a signal is tried again, and another error drops what is left.
void write_all(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

class Screen {
 public:
  Screen(tsf::sim::SimApp& app, std::string title) : app_(app), title_(std::move(title)) {}

  void draw() {
    std::string out = "\x1b[H\x1b[2J" + title_ + "\r\n\r\n";
    for (const std::string& line : app_.lines()) out += line + "\r\n";
    if (!note_.empty()) out += "\r\n" + note_ + "\r\n";
    out += "\r\n";
    out += command_ ? ": " + *command_ + "_" : std::string(kCommandHelp);
    out += "\r\n";
    write_all(out);
  }

  // Bytes read from the terminal; false once the user quits.
  bool feed(std::string_view bytes) {
    // Example: "a", Ctrl+], "3" in one read steps the key a, sets prefix_, and then runs 3 as
    // click:row:2. If the read ends at Ctrl+], the first byte of the next read is the command.
    size_t i = 0;
    while (i < bytes.size()) {
      if (command_) {
        i += edit_command(bytes.substr(i));
        continue;
      }
      if (prefix_) {
        prefix_ = false;
        if (!command(bytes[i++])) return false;
        continue;
      }
      const size_t prefix = bytes.find('\x1d', i);
      const std::string_view keys = bytes.substr(i, prefix == std::string_view::npos ? bytes.size() - i
                                                                                    : prefix - i);
      for (const TerminalEvent& event : decode_terminal(keys)) {
        const tsf::sim::SimApp::Outcome outcome = app_.step(std::get<tsf::sim::SimKey>(event));
        note_ = tsf::failed(outcome.hr) ? "the service failed the key" : outcome.note;
      }
      if (prefix == std::string_view::npos) break;
      prefix_ = true;
      i = prefix + 1;
    }
    return true;
  }

 private:
  void act(const std::string& action) {
    auto parsed = tsf::sim::parse_sim_action(action);
    if (!parsed.ok()) {
      note_ = parsed.error().detail;
      return;
    }
    note_ = app_.step(*parsed).note;
  }

  // One command letter after Ctrl+]; false for quit.
  bool command(char c) {
    note_.clear();
    if (c >= '1' && c <= '9') {
      // Rows count from 0 in the action, from 1 on the keyboard.
      act("click:row:" + std::to_string(c - '1'));
    } else if (c == 'm') {
      act("click:mic");
    } else if (c == 'e') {
      act("end-composition");
    } else if (c == 'f') {
      act("move-focus");
    } else if (c == 'w') {
      other_in_front_ = !other_in_front_;
      act(other_in_front_ ? "front:other" : "front:mine");
    } else if (c == ':') {
      command_.emplace();
    } else if (c == 'q') {
      return false;
    } else {
      note_ = "no such command; " + std::string(kCommandHelp);
    }
    return true;
  }

  // The ':' line: printable bytes, Backspace, Enter to run, Esc to drop;
  // how many bytes it took.
  size_t edit_command(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size() && command_) {
      const char c = bytes[i++];
      if (c == '\r' || c == '\n') {
        // Copied first, as reset() destroys the string. The reset also ends the loop, so bytes
        // after Enter go back to feed() as keys.
        const std::string line = *command_;
        command_.reset();
        if (!line.empty()) act(line);
      } else if (c == 0x7f || c == 0x08) {
        if (!command_->empty()) command_->pop_back();
      } else if (c == '\x1b') {
        command_.reset();
      } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
        command_->push_back(c);
      }
    }
    return i;
  }

  tsf::sim::SimApp& app_;
  std::string title_;
  std::string note_;
  std::optional<std::string> command_;
  bool prefix_ = false;
  bool other_in_front_ = false;
};

}  // namespace

core::Status run_interactive(tsf::sim::SimApp& app, const std::string& title) {
  if (!isatty(STDIN_FILENO)) {
    return core::Error::invalid("the input is no terminal: give the keys with --keys or --script");
  }
  RawMode raw;
  if (!raw.active()) return core::Error::io("the terminal would not go into raw mode");
  write_all("\x1b[?1049h");  // a screen of its own, given back at the end
  Screen screen(app, title);
  screen.draw();
  tsf::sim::SimTimers& timers = app.manager().timers();
  for (;;) {
    int timeout = -1;
    if (const auto next = timers.next_due()) {
      // Rounded up: 0.4 ms left waits 1 ms, where rounding down to 0 would spin until the timer is
      // due. An overdue timer gives 0.
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - timers.now());
      timeout = static_cast<int>(std::max<int64_t>(0, wait.count()));
    }
    // Under --window the library's windows wait here too.
    std::array<pollfd, 9> polled{};
    polled[0] = {STDIN_FILENO, POLLIN, 0};
    nfds_t count = 1;
    tsf::SimWindowPump* pump = app.manager().window_pump();
    if (pump) {
      std::array<int32_t, 8> fds{};
      const uint32_t n = std::min<uint32_t>(pump->fds(fds.data(), fds.size()), fds.size());
      for (uint32_t i = 0; i < n; ++i) polled[count++] = {fds[i], POLLIN, 0};
      const int32_t window_timeout = pump->timeout_ms();
      // The sooner of the two wins; -1 stands for no limit, so a window's 16 ms replaces it.
      if (window_timeout >= 0 && (timeout < 0 || window_timeout < timeout)) timeout = window_timeout;
    }
    const int ready = ::poll(polled.data(), count, timeout);
    // A signal merely ends the wait early: ready is -1, the input is passed over and the loop goes
    // round again.
    if (ready < 0 && errno != EINTR) break;
    if (pump) pump->dispatch();
    pollfd& input = polled[0];
    bool go_on = true;
    if (ready > 0 && (input.revents & POLLIN) != 0) {
      char buffer[256];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) break;
      go_on = screen.feed(std::string_view(buffer, static_cast<size_t>(n)));
    }
    timers.run_due();
    app.document().pump();
    if (!go_on) break;
    screen.draw();
  }
  write_all("\x1b[?1049l");
  return {};
}

}  // namespace kiv::sim
