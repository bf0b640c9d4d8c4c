// The desktop helpers over the process runner, looked up in PATH, their
// standard input from /dev/null and errors dropped.
#include <cstring>

#include "app/src/window/process_run.h"
#include "core/src/platform/process_runner.h"

namespace kiv::app {

namespace {

// Reads the failure's code as an errno value and puts the system's text for it after the program's
// name.
core::Error start_error(const std::string& program, const core::StartFailure& failure) {
  return core::Error::io("Couldn't start " + program + ": " + std::strerror(failure.code));
}

// Splits argv into the program and its arguments. Both steps need at least one element, so callers
// must not pass an empty argv.
core::ProcessStart helper(const std::vector<std::string>& argv) {
  core::ProcessStart start{argv.front(), std::vector<std::string>(argv.begin() + 1, argv.end())};
  start.search_path = true;
  return start;
}

}  // namespace

core::Result<ProcessOutput> run_and_read(const std::vector<std::string>& argv) {
  // Holds either a start failure or a finished run. A program that ran and failed is no error
  // here: its status goes back with its output for the caller to judge.
  core::Started<core::ProcessRun> done =
      core::system_process_runner()->run(helper(argv), {.capture_output = true});
  if (auto* failure = std::get_if<core::StartFailure>(&done)) return start_error(argv.front(), *failure);
  core::ProcessRun& ended = std::get<core::ProcessRun>(done);
  return ProcessOutput{ended.exit_status, std::move(ended.output)};
}

core::Result<pid_t> start_watched(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                  std::function<void(int)> on_exit) {
  core::ProcessStart start = helper(argv);
  start.environment = env;
  start.hidden = true;
  // Signals sent to this process's group, such as Ctrl-C in a terminal, then don't reach the
  // program.
  start.own_process_group = true;
  core::Started<core::ProcessId> started = core::system_process_runner()->start_detached(start, std::move(on_exit));
  if (auto* failure = std::get_if<core::StartFailure>(&started)) return start_error(argv.front(), *failure);
  return static_cast<pid_t>(std::get<core::ProcessId>(started));
}

}  // namespace kiv::app
