// The tools over the process runner: a run has no standard input, drops
// the tool's errors and, on Windows, shows no console window; a start
// leaves the tool running.
#include <utility>

#include "app/src/system/system_tools.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

// Adapts core's process runner, whose answer holds either a result or a failure, to the two shapes
// callers use: a ToolRun for waited-for runs and a Status for starts.
class ProcessToolRunner final : public ToolRunner {
 public:
  explicit ProcessToolRunner(std::unique_ptr<core::ProcessRunner> runner) : runner_(std::move(runner)) {}

  ToolRun run(const fs::path& program, const std::vector<std::string>& args, bool capture) override {
    // A tool that could not start leaves `result` at its defaults: started false, exit code -1,
    // empty output. The reason is dropped here, whereas start_with() reports it.
    core::Started<core::ProcessRun> done = runner_->run({program, args}, {.capture_output = capture});
    ToolRun result;
    if (auto* ended = std::get_if<core::ProcessRun>(&done)) {
      result.started = true;
      result.exit_code = ended->exit_status;
      result.output = std::move(ended->output);
    }
    return result;
  }

  core::Status start(const fs::path& program, const std::vector<std::string>& args) override {
    return start_with(program, args, false);
  }

  core::Status start_hidden(const fs::path& program, const std::vector<std::string>& args) override {
    return start_with(program, args, true);
  }

 private:
  core::Status start_with(const fs::path& program, const std::vector<std::string>& args, bool hidden) {
    core::ProcessStart start{program, args};
    // This flag is the one difference between start() and start_hidden().
    start.hidden = hidden;
    core::Started<core::ProcessId> started = runner_->start_detached(start, {});
    // On success the process id is discarded, so a caller gets nothing to wait on or stop the tool
    // with.
    if (auto* failure = std::get_if<core::StartFailure>(&started)) return tool_start_error(program, *failure);
    return {};
  }

  std::unique_ptr<core::ProcessRunner> runner_;
};

}  // namespace

std::unique_ptr<ToolRunner> tool_runner(std::unique_ptr<core::ProcessRunner> runner) {
  return std::make_unique<ProcessToolRunner>(std::move(runner));
}

std::unique_ptr<ToolRunner> system_tool_runner() { return tool_runner(core::system_process_runner()); }

}  // namespace kiv::app
