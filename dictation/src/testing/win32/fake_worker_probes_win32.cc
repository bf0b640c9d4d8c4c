// The fake worker's probes on Windows: the thread list of a tool help
// snapshot and the process's handle count, and a process's end told by its
// id.
#include "sdk/win32/windows_prelude.h"

#include <tlhelp32.h>

#include <thread>

#include "core/src/base/win32/windows_error.h"
#include "dictation/src/testing/fake_worker.h"

namespace kiv::dictation::testing {

namespace {

// The running processes this one started, as a snapshot lists them.
size_t running_children() {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  const DWORD self = ::GetCurrentProcessId();
  size_t n = 0;
  PROCESSENTRY32W entry{};
  // The snapshot calls need the structure's size set beforehand and fail without it.
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
    // The snapshot is a copy and a child may have ended since it was taken, so each match is asked
    // about again by its id.
    if (entry.th32ParentProcessID == self && entry.th32ProcessID != self &&
        core::os::process_alive(static_cast<int>(entry.th32ProcessID))) {
      ++n;
    }
  }
  ::CloseHandle(snapshot);
  return n;
}

}  // namespace

ProcessCounts process_counts() {
  ProcessCounts counts;
  // A thread snapshot covers the whole system, whatever process id is passed, hence the filter on
  // the owner below.
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot != INVALID_HANDLE_VALUE) {
    const DWORD self = ::GetCurrentProcessId();
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry)) {
      if (entry.th32OwnerProcessID == self) ++counts.threads;
    }
    ::CloseHandle(snapshot);
  }
  DWORD handles = 0;
  if (::GetProcessHandleCount(::GetCurrentProcess(), &handles)) counts.descriptors = handles;
  return counts;
}

// Windows does not hand orphans to a new parent: a process keeps the id of the one that started
// it. There is nothing to switch on or off.
ScopedSubreaper::ScopedSubreaper() = default;
ScopedSubreaper::~ScopedSubreaper() = default;

// Tells that the process ended in time, not how: a normal exit gives true as well, unlike on
// Linux.
bool killed_within(long pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (core::os::process_alive(static_cast<int>(pid))) {
    if (std::chrono::steady_clock::now() >= deadline) {
      // SYNCHRONIZE is what permits the wait. TerminateProcess returns before the process is gone,
      // so the wait keeps it from showing up in a later count of children.
      if (HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid))) {
        ::TerminateProcess(process, 1);
        ::WaitForSingleObject(process, INFINITE);
        ::CloseHandle(process);
      }
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool no_children(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Each round takes a new snapshot. The count comes before the deadline, so a limit of zero still
  // gets one look.
  while (running_children() > 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::string missing_program_text() { return core::windows_error_text(ERROR_FILE_NOT_FOUND); }
std::string not_a_program_text() { return core::windows_error_text(ERROR_BAD_EXE_FORMAT); }

}  // namespace kiv::dictation::testing
