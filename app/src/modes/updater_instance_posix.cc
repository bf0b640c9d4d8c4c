/*
 * Claims the one updater slot by taking an exclusive flock on a file in the runtime folder; the
 * returned holder owns the descriptor, and closing it gives the lock up.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "app/src/modes/updater_instance.h"
#include "app/src/shell/runtime_folder.h"

namespace kiv::app {

namespace {

class FlockInstance final : public UpdaterInstance {
 public:
  explicit FlockInstance(int fd) : fd_(fd) {}
  ~FlockInstance() override { ::close(fd_); }

 private:
  int fd_;
};

}  // namespace

UpdaterClaim claim_updater_instance(const core::EnvLookup& env) {
  UpdaterClaim claim;
  core::Result<std::filesystem::path> folder = runtime_folder(env);
  if (!folder) return claim;
  const std::filesystem::path file = *folder / "KivKeyboardUpdater.lock";
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return claim;
  int locked = 0;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    // Only EWOULDBLOCK means that someone else holds the lock; other failures leave the claim
    // empty. errno is read before close(), which may overwrite it.
    claim.another_runs = errno == EWOULDBLOCK;
    ::close(fd);
    return claim;
  }
  claim.held = std::make_unique<FlockInstance>(fd);
  return claim;
}

}  // namespace kiv::app
