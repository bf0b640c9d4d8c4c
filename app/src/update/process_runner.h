// The child processes the install request needs: system tools run to their
// end ("schtasks", "tasklist"), the program itself started elevated, and
// the list of running programs. Each seam has the system's implementation
// (win32/ on Windows, posix_*.cc on Linux) and a fake for tests.
//
// Implementations keep no state between calls; any thread may use them.
// The composition root owns them.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kiv::app {

struct ProcessRun {
  bool started = false;  // false: the program could not be started at all
  int exit_code = -1;
  std::string output;  // everything it wrote to standard output
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Runs a system tool by name (Windows finds it in the system folder, Linux
  // on the search path) with `args`, each one argument, without a console
  // window; captures its standard output and waits for it to end.
  virtual ProcessRun run(std::string_view tool, std::span<const std::string> args) = 0;
};

class Elevator {
 public:
  virtual ~Elevator() = default;
  // Starts `program` with `args` as an administrator (Windows asks the user
  // by the "runas" verb, with the window hidden) and does not wait for it.
  // False when the user declined or it could not be started.
  virtual bool start_elevated(const std::filesystem::path& program, std::span<const std::string> args) = 0;
};

class ProcessList {
 public:
  virtual ~ProcessList() = default;
  // Lines naming the running programs whose image is "kiv.exe" (tasklist's
  // CSV lines on Windows), or none when the list cannot be had.
  virtual std::optional<std::string> kiv_processes() = 0;
};

// The list through tasklist: `tasklist /FI "IMAGENAME eq kiv.exe" /FO CSV
// /NH`, whose exit code does not count.
class TasklistProcessList final : public ProcessList {
 public:
  explicit TasklistProcessList(ProcessRunner& runner) : runner_(runner) {}
  std::optional<std::string> kiv_processes() override;

 private:
  ProcessRunner& runner_;
};

// The number of lines (split at line feeds, lower-cased) holding "kiv.exe".
size_t count_kiv_lines(std::string_view listing);

// Whether the settings window program runs beside the caller, itself a
// "kiv.exe": two such lines or more. False when the list cannot be had.
bool app_is_running(ProcessList& processes);

// The command line Windows programs split back into `args`: each argument
// quoted when it is empty or holds a space, tab or quote, with backslashes
// doubled where they precede a quote.
std::string windows_command_line(std::span<const std::string> args);

// This program's own executable; empty when the system cannot tell it.
std::filesystem::path current_exe_path();

}  // namespace kiv::app
