// The list of running programs that the update code asks whether the
// settings window is open: tasklist's answer on Windows, /proc on Linux
// (posix_processes.h), a fixed listing in tests
// (app/src/testing/fake_process_list.h).
//
// Implementations keep no state between calls; any thread may use them.
// The composition root owns them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/src/system/system_tools.h"

namespace kiv::app {

class ProcessList {
 public:
  virtual ~ProcessList() = default;
  // Lines naming the running programs whose image is "kiv.exe" (tasklist's
  // CSV lines on Windows), or none when the list cannot be had.
  virtual std::optional<std::string> kiv_processes() = 0;
};

// The list through the system's tasklist: `tasklist /FI "IMAGENAME eq
// kiv.exe" /FO CSV /NH`, whose exit code does not count.
class TasklistProcessList final : public ProcessList {
 public:
  explicit TasklistProcessList(SystemTools& tools) : tools_(tools) {}
  std::optional<std::string> kiv_processes() override;

 private:
  SystemTools& tools_;
};

// The number of lines (split at line feeds, lower-cased) holding "kiv.exe".
size_t count_kiv_lines(std::string_view listing);

// Whether the settings window program runs beside the caller, itself a
// "kiv.exe": two such lines or more. False when the list cannot be had.
bool app_is_running(ProcessList& processes);

}  // namespace kiv::app
