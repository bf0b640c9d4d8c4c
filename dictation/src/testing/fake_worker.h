// For the dictation client's tests: events printed in their written form,
// and for tests that run the fake worker program a script for it (handed
// over in FAKE_DICTATION_SCRIPT) and probes of this process's threads,
// descriptors and children, to show that nothing outlives a worker
// (fake_worker_probes_posix.cc, win32/fake_worker_probes_win32.cc).
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/src/base/file_io.h"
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
    core::os::set_environment_variable("FAKE_DICTATION_SCRIPT", core::path_to_utf8(file));
  }
  ~ScopedScript() { core::os::set_environment_variable("FAKE_DICTATION_SCRIPT", std::nullopt); }
  ScopedScript(const ScopedScript&) = delete;
  ScopedScript& operator=(const ScopedScript&) = delete;
};

// What a worker leaves in this process: its threads and its open
// descriptors (/proc/self on Linux) or handles (Windows).
struct ProcessCounts {
  size_t threads = 0;
  size_t descriptors = 0;
  bool operator==(const ProcessCounts&) const = default;
};
ProcessCounts process_counts();

// While one lives, the orphans of this process's children come to it
// (Linux's child subreaper), so that a grandchild's end can be seen and
// reaped. Windows tells any process's end by its id and needs none.
class ScopedSubreaper {
 public:
  ScopedSubreaper();
  ~ScopedSubreaper();
  ScopedSubreaper(const ScopedSubreaper&) = delete;
  ScopedSubreaper& operator=(const ScopedSubreaper&) = delete;
};

// Whether the process `pid`, a grandchild that would run for ever, was
// killed within `limit`: on Linux reaped (under a ScopedSubreaper) with
// SIGKILL its end, on Windows no longer running. One that still runs at
// the limit is ended here, so that a failing test leaves nothing behind.
bool killed_within(long pid, std::chrono::milliseconds limit);

// True when this process has no child left: none still running, and on
// Linux the ended ones reaped. Those still ending get at most `limit`. A
// killed group can leave a process a moment behind its leader (the
// sanitizers' exit-time helper of a worker that was ending when the kill
// came), and as a subreaper this process inherits it.
bool no_children(std::chrono::milliseconds limit = std::chrono::seconds(5));

// The system's text for a worker that cannot be started because the
// program is missing, or is no program: errno's ENOENT and EACCES on
// Linux, the system's message of ERROR_FILE_NOT_FOUND and
// ERROR_BAD_EXE_FORMAT on Windows.
std::string missing_program_text();
std::string not_a_program_text();

}  // namespace kiv::dictation::testing
