// For the dictation client's tests: events printed in their written form,
// and for tests that run the fake worker program a script for it (handed
// over in FAKE_DICTATION_SCRIPT) and counts of this process's threads,
// descriptors and children, to show that nothing outlives a worker.
#pragma once

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "core/src/base/os.h"
#include "dictation/src/event.h"

namespace kiv::dictation {

// Found by the test framework's printer through the variant's arguments.
inline void PrintTo(const Event& event, std::ostream* out) { *out << write_event(event); }

}  // namespace kiv::dictation

namespace kiv::dictation::testing {

// The fake program, built beside the tests.
#ifdef KIV_FAKE_DICTATION
inline std::filesystem::path fake_worker() { return KIV_FAKE_DICTATION; }
#endif

// Writes `lines` as the fake's script and points FAKE_DICTATION_SCRIPT at
// it for the scope's life.
class ScopedScript {
 public:
  ScopedScript(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    std::ofstream out(file, std::ios::binary);
    for (const std::string& line : lines) out << line << "\n";
    out.close();
    core::os::set_environment_variable("FAKE_DICTATION_SCRIPT", file.string());
  }
  ~ScopedScript() { core::os::set_environment_variable("FAKE_DICTATION_SCRIPT", std::nullopt); }
  ScopedScript(const ScopedScript&) = delete;
  ScopedScript& operator=(const ScopedScript&) = delete;
};

// What a worker leaves behind, read from /proc and waitpid: Linux only.
#ifndef _WIN32
inline size_t count_entries(const char* folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

struct ProcessCounts {
  size_t threads = 0;
  size_t descriptors = 0;
  bool operator==(const ProcessCounts&) const = default;
};

inline ProcessCounts process_counts() {
  return {count_entries("/proc/self/task"), count_entries("/proc/self/fd")};
}

// Reaps the child `pid` once it has ended, waiting at most `limit`: its
// wait status, or none when it still runs.
inline std::optional<int> reap_within(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// True when this process has no child left: the ended ones are reaped, and
// those still ending get at most `limit`. A killed group can leave a process
// a moment behind its leader (the sanitizers' exit-time helper of a worker
// that was ending when the kill came), and as a subreaper this process
// inherits it.
inline bool no_children(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const pid_t pid = ::waitpid(-1, nullptr, WNOHANG);
    if (pid < 0 && errno == EINTR) continue;
    if (pid < 0) return errno == ECHILD;
    if (pid > 0) continue;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

#endif

}  // namespace kiv::dictation::testing
