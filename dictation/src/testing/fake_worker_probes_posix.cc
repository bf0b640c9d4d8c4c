// The fake worker's probes on Linux: /proc/self's threads and descriptors,
// the child subreaper, and waitpid.
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

#include "dictation/src/testing/fake_worker.h"

namespace kiv::dictation::testing {

namespace {

// Iterating /proc/self/fd holds a descriptor of its own, which is counted too. Compare two counts
// with each other, since each includes that extra one.
size_t count_entries(const char* folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

}  // namespace

ProcessCounts process_counts() { return {count_entries("/proc/self/task"), count_entries("/proc/self/fd")}; }

// Orphaned descendants are handed to this process instead of init, so waitpid below can see a
// worker's grandchildren as well as its children.
ScopedSubreaper::ScopedSubreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
ScopedSubreaper::~ScopedSubreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }

bool killed_within(long pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (::waitpid(static_cast<pid_t>(pid), &status, WNOHANG) == pid) {
      // waitpid has reaped the process, so its status can be read just this once. A normal exit or
      // another signal gives false even within the limit.
      return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(static_cast<pid_t>(pid), SIGKILL);
      ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool no_children(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const pid_t pid = ::waitpid(-1, nullptr, WNOHANG);
    // Zero means that children exist but none has ended. A positive pid was just reaped, so the
    // next is tried without sleeping. ECHILD is the answer hoped for.
    if (pid < 0 && errno == EINTR) continue;
    if (pid < 0) return errno == ECHILD;
    if (pid > 0) continue;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::string missing_program_text() { return "No such file or directory (os error 2)"; }
std::string not_a_program_text() { return "Permission denied (os error 13)"; }

}  // namespace kiv::dictation::testing
