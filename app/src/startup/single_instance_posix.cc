// Linux: flock on the lock file, a Unix socket for the hand-over. Both live
// in the runtime folder, which only this user may enter (runtime_folder.h).
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "app/src/shell/runtime_folder.h"
#include "app/src/startup/single_instance.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A hand-over is a command line: far below this.
constexpr size_t kMaxHandOver = 1 << 20;
// A connection that sends nothing in this time is dropped, so one stuck
// client cannot hold up later ones.
constexpr std::chrono::milliseconds kReadLimit{2000};

std::string errno_text(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    reset(std::exchange(other.fd_, -1));
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

bool socket_address(const fs::path& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads until the peer closes its side, a line feed arrives, `limit` bytes
// or the deadline.
std::string read_message(int fd, size_t limit, Clock::time_point deadline) {
  std::string data;
  while (data.size() < limit && data.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  return data;
}

// The running window's side: listens on the socket on a thread of its own
// until released. Holds the lock file, whose flock says that a window runs.
class SocketHolder final : public InstanceHolder {
 public:
  SocketHolder(Fd lock, Fd listener, fs::path socket_path, OnHandOver on_hand_over)
      : lock_(std::move(lock)),
        listener_(std::move(listener)),
        socket_path_(std::move(socket_path)),
        on_hand_over_(std::move(on_hand_over)) {
    int pipe_fds[2];
    if (listener_ && ::pipe2(pipe_fds, O_CLOEXEC) == 0) {
      wake_read_.reset(pipe_fds[0]);
      wake_write_.reset(pipe_fds[1]);
      thread_ = std::thread([this] { serve(); });
    }
  }

  ~SocketHolder() override {
    if (thread_.joinable()) {
      const char byte = 0;
      (void)!::write(wake_write_.get(), &byte, 1);
      thread_.join();
    }
    if (listener_) ::unlink(socket_path_.c_str());
    // Closing the lock file releases the flock.
  }

 private:
  void serve() {
    for (;;) {
      pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {wake_read_.get(), POLLIN, 0}};
      const int ready = ::poll(fds, 2, -1);
      if (ready < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      if ((fds[0].revents & POLLIN) == 0) continue;
      Fd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!client) continue;
      const std::string text = read_message(client.get(), kMaxHandOver, Clock::now() + kReadLimit);
      core::Result<HandOver> hand_over = read_hand_over(text.substr(0, text.find('\n')));
      if (!hand_over) continue;
      on_hand_over_(std::move(*hand_over));
      (void)send_all(client.get(), "ok\n");
    }
  }

  Fd lock_;
  Fd listener_;
  fs::path socket_path_;
  OnHandOver on_hand_over_;
  Fd wake_read_;
  Fd wake_write_;
  std::thread thread_;
};

}  // namespace

InstanceOptions instance_options(const core::EnvLookup& env) {
  InstanceOptions options;
  if (core::Result<fs::path> folder = runtime_folder(env)) options.runtime_folder = std::move(*folder);
  return options;
}

InstanceClaim claim_single_instance(const InstanceOptions& options, const HandOver& me,
                                    OnHandOver on_hand_over) {
  InstanceClaim claim;
  if (options.runtime_folder.empty()) {
    claim.detail = "there is no runtime folder";
    return claim;
  }
  const fs::path lock_path = options.runtime_folder / (options.identifier + ".lock");
  const fs::path socket_path = options.runtime_folder / (options.identifier + ".sock");
  sockaddr_un address{};
  if (!socket_address(socket_path, address)) {
    claim.detail = "the runtime folder's path is too long for a socket: " + socket_path.string();
    return claim;
  }

  Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) {
    claim.detail = errno_text("can't open " + lock_path.string());
    return claim;
  }
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
    // A socket left by a window that died is stale: the lock was free.
    ::unlink(socket_path.c_str());
    Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener || ::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.get(), 16) != 0) {
      // Still the window; later starts will not find it and open their own.
      claim.detail = errno_text("can't listen on " + socket_path.string());
      listener.reset();
    }
    claim.outcome = InstanceClaim::Outcome::kFirst;
    claim.holder = std::make_unique<SocketHolder>(std::move(lock), std::move(listener), socket_path,
                                                  std::move(on_hand_over));
    return claim;
  }
  if (errno != EWOULDBLOCK) {
    claim.detail = errno_text("can't lock " + lock_path.string());
    return claim;
  }
  lock.reset();

  Fd peer(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!peer || ::connect(peer.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    claim.detail = errno_text("the running window doesn't answer on " + socket_path.string());
    return claim;
  }
  if (!send_all(peer.get(), write_hand_over(me) + "\n")) {
    claim.detail = errno_text("can't hand over to the running window");
    return claim;
  }
  ::shutdown(peer.get(), SHUT_WR);
  // The acknowledgement only bounds the wait: the later start ends whether
  // or not it comes.
  (void)read_message(peer.get(), 16, Clock::now() + options.ack_wait);
  claim.outcome = InstanceClaim::Outcome::kHandedOver;
  return claim;
}

}  // namespace kiv::app
