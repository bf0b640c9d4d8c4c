/*
 * Takes a named lock by turning the scope into a mutex name, choosing a folder by the name's
 * prefix, opening a file there and trying flock until it succeeds or the wait ends. The open
 * descriptor moves into the returned lock, so the lock lasts as long as that object. The file
 * itself stays on disk after a release; its presence says nothing about whether the lock is held.
 */
#include "app/src/online/flock_named_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/src/shell/runtime_folder.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::milliseconds kPoll{10};

class FlockHolder final : public NamedLock::Holder {
 public:
  // Takes over an open descriptor; nothing else may close it afterwards.
  explicit FlockHolder(int fd) : fd_(fd) {}
  ~FlockHolder() override { ::close(fd_); }  // closing drops the flock

 private:
  int fd_;
};

// Makes the folder when missing and checks that nobody else can have put
// something else in its place: the per-user one as the runtime folder is
// checked, the shared one sticky, so that nobody removes another's file.
bool prepare_folder(const fs::path& folder, bool shared) {
  if (!shared) return private_folder(folder).ok();
  constexpr mode_t kMode = 01777;
  if (::mkdir(folder.c_str(), kMode) == 0) {
    if (::chmod(folder.c_str(), kMode) != 0) return false;  // past the umask
  } else if (errno != EEXIST) {
    // A folder that already exists keeps its mode, since it may belong to another user, and goes
    // on to the checks below.
    return false;
  }
  struct stat st {};
  // lstat does not follow a link, so a symbolic link to a folder is refused here.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return (st.st_mode & S_ISVTX) != 0;
}

}  // namespace

LockFolders default_lock_folders(const core::EnvLookup& env) {
  LockFolders folders;
  if (std::optional<fs::path> runtime = core::absolute_env_path(env, "XDG_RUNTIME_DIR")) {
    folders.local = *runtime / "kiv-locks";
  } else {
    // The user id in the name keeps users apart, as all of them share /tmp.
    folders.local = fs::path("/tmp") / ("kiv-locks-" + std::to_string(::geteuid()));
  }
  folders.global = "/tmp/kiv-locks";
  return folders;
}

// The clock is kept by reference and must outlive this object.
FlockNamedLocks::FlockNamedLocks(LockFolders folders, fs::path data_folder, const core::MonotonicClock& clock)
    : folders_(std::move(folders)), data_folder_(path_text(data_folder)), clock_(clock) {}

LockResult FlockNamedLocks::acquire(std::string_view scope, uint32_t wait_ms) {
  const std::string name = mutex_name(scope, data_folder_);
  // The backslash ends the namespace prefix; the text after it is the file name, such as
  // KivKeyboardInstall-machine for "Install".
  const size_t slash = name.find('\\');
  const bool shared = name.starts_with("Global\\");
  const fs::path& folder = shared ? folders_.global : folders_.local;
  if (!prepare_folder(folder, shared)) return LockResult::failed(kLockOpenFailed);

  const fs::path file = folder / name.substr(slash + 1);
  // Read-only is enough for flock and lets other users open the shared file.
  const int fd =
      ::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return LockResult::failed(kLockOpenFailed);
  struct stat st {};
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; this check then turns away
  // whatever is not a regular file.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return LockResult::failed(kLockOpenFailed);
  }
  // From here the holder owns fd, so the failure returns in the loop close it too.
  auto holder = std::make_unique<FlockHolder>(fd);

  const auto deadline = clock_.now() + std::chrono::milliseconds(wait_ms);
  while (true) {
    // The try comes before the look at the clock, so a wait of 0 still gets one.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return NamedLock(std::move(holder));
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return LockResult::failed(kLockBusy);
    const auto left = deadline - clock_.now();
    if (left <= std::chrono::steady_clock::duration::zero()) return LockResult::failed(kLockBusy);
    // Rounded up, so that 0.3 ms left sleeps 1 ms instead of spinning on sleeps of zero, while 4
    // ms left sleeps 4 and not the full poll step.
    clock_.sleep_for(std::min(kPoll, std::chrono::ceil<std::chrono::milliseconds>(left)));
  }
}

std::unique_ptr<NamedLocks> system_named_locks(const core::EnvLookup& env, const std::filesystem::path& data_folder,
                                               const core::MonotonicClock& clock) {
  return std::make_unique<FlockNamedLocks>(default_lock_folders(env), data_folder, clock);
}

}  // namespace kiv::app
