// The companion program's runs of the worker program, besides dictation:
// the model catalog ("catalog") and model installs ("download" ID, or
// "import" ID PATH). Each call starts a worker of its own and blocks its
// thread (a pool thread of the companion) until that worker has ended;
// calls may run side by side. Failures are Io errors whose detail is the
// text named below; the page's own texts are the caller's.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/src/base/result.h"
#include "dictation/src/event.h"
#include "dictation/src/launcher.h"

namespace kiv::dictation {

// The whole standard output of `program catalog` (input from nothing,
// errors discarded, the exit code not looked at). When the worker cannot be
// started, "Dictation worker unavailable: " and the system's text; when it
// has not finished within `limit`, its group is ended and the error is
// "Dictation worker unavailable: " and a timed-out text.
core::Result<std::string> run_catalog(WorkerLauncher& launcher,
                                      const std::filesystem::path& program,
                                      std::chrono::milliseconds limit);

// Runs `program` with `args` (input from nothing, errors discarded) and
// hands each event line to `on_event` as it arrives, on the calling
// thread. Answers the exit code; the system's text alone when the worker
// cannot be started or waited for.
core::Result<int> run_model_job(WorkerLauncher& launcher, const std::filesystem::path& program,
                                std::vector<std::string> args,
                                const std::function<void(const Event&)>& on_event);

}  // namespace kiv::dictation
