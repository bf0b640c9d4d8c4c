// kivtool dictate WORKER: one dictation with a worker program, its events
// printed in their written form as they arrive. Enter sends "stop";
// Ctrl+C ends the worker at once. Reads the terminal directly (descriptor
// 0), polling the worker every 100 ms as the text service does.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>

#include "dictation/src/worker.h"
#include "tools/kivtool/commands.h"
#include "tools/kivtool/options.h"

namespace kiv::tool {

namespace {

// Ctrl+C arrives as a readable descriptor instead of ending kivtool, so the
// worker is always released. The mask is restored when the scope ends.
class InterruptWatch {
 public:
  InterruptWatch() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    ::pthread_sigmask(SIG_BLOCK, &set_, &old_);
    fd_ = ::signalfd(-1, &set_, SFD_CLOEXEC);
  }
  ~InterruptWatch() {
    if (fd_ >= 0) ::close(fd_);
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;
  int fd() const { return fd_; }

 private:
  sigset_t set_{};
  sigset_t old_{};
  int fd_ = -1;
};

}  // namespace

int dictate(Args all, Io io) {
  constexpr std::string_view kUsage = "Usage: kivtool dictate WORKER\n";
  const std::optional<Options> parsed = parse_or_usage(all, {}, kUsage, io);
  if (!parsed) return 2;
  const std::vector<std::string_view>& args = parsed->positional();
  if (args.size() != 1) {
    io.err << kUsage;
    return 2;
  }
  InterruptWatch interrupt;
  std::unique_ptr<dictation::WorkerLauncher> launcher = dictation::make_system_launcher();
  auto worker = dictation::spawn_worker(*launcher, std::filesystem::path(std::string(args[0])));
  if (!worker) {
    io.err << worker.error().detail << "\n";
    return 1;
  }
  io.err << "Dictation started. Enter sends \"stop\", Ctrl+C ends the worker.\n";
  bool input_open = true;
  for (;;) {
    pollfd fds[2] = {{interrupt.fd(), POLLIN, 0}, {input_open ? 0 : -1, POLLIN, 0}};
    if (::poll(fds, 2, 100) < 0 && errno != EINTR) break;
    if (fds[0].revents != 0) {
      (*worker)->release();
      io.err << "Dictation ended.\n";
      return 130;
    }
    if (fds[1].revents != 0) {
      char buffer[256];
      const ssize_t n = ::read(0, buffer, sizeof buffer);
      if (n <= 0) input_open = false;
      for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] != '\n') continue;
        (*worker)->send_stop();
        io.err << "Sent \"stop\".\n";
      }
    }
    bool final = false;
    int code = 0;
    for (const dictation::Event& event : (*worker)->poll_events()) {
      io.out << dictation::write_event(event) << "\n";
      final = final || dictation::is_final(event);
      if (std::holds_alternative<dictation::ErrorEvent>(event)) code = 1;
    }
    io.out.flush();
    if (final) return code;
  }
  return 1;
}

}  // namespace kiv::tool
