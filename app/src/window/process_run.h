// Running desktop helpers (zenity, notify-send, the browser) on Linux: argv
// only, never a shell; standard input from /dev/null, standard error
// dropped. Any thread.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "core/src/base/result.h"

namespace kiv::app {

struct ProcessOutput {
  int exit_status = 0;  // 128 + the signal when a signal ended it
  std::string output;   // everything it wrote to standard output
};

// Starts `argv` (argv[0] looked up in PATH), reads its standard output to
// the end and waits for it. An error when it could not be started.
core::Result<ProcessOutput> run_and_read(const std::vector<std::string>& argv);

// Starts `argv` with `env` added to this process's environment ("NAME=value"
// entries), in a process group of its own; `on_exit` runs on a thread of
// its own with the exit status once it ends. Gives its process id.
core::Result<pid_t> start_watched(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                  std::function<void(int)> on_exit);

}  // namespace kiv::app
