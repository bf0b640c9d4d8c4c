// The launcher over a process runner: each worker is a group of its own
// (core/src/platform/process_runner.h), which is what ending it takes down.
#include <utility>

#include "dictation/src/launcher.h"

namespace kiv::dictation {

namespace {

// Adapts a process group to the child interface by forwarding each call; only read() translates
// its result. It is the sole owner of the group, which is released with it.
class GroupChild final : public ChildProcess {
 public:
  explicit GroupChild(std::unique_ptr<core::ProcessGroup> group) : group_(std::move(group)) {}

  ReadChunk read(std::span<char> buffer) override {
    const core::PipeRead got = group_->read_output(buffer);
    // The size is passed on for data alone; an end or a failure reports 0 bytes. The end case
    // leaves the switch for the return below, so the function still returns a value after it.
    switch (got.kind) {
      case core::PipeRead::Kind::kData: return {ReadChunk::Kind::kData, got.size};
      case core::PipeRead::Kind::kFailed: return {ReadChunk::Kind::kFailed, 0};
      case core::PipeRead::Kind::kEnd: break;
    }
    return {ReadChunk::Kind::kEnd, 0};
  }
  void cancel_read() override { group_->cancel_read(); }
  bool write_input(std::string_view bytes) override { return group_->write_input(bytes); }
  void close_input() override { group_->close_input(); }
  std::variant<int, std::string> wait() override { return group_->wait(); }
  bool has_exited() override { return group_->has_exited(); }
  void end() override { group_->end(); }

 private:
  std::unique_ptr<core::ProcessGroup> group_;
};

// Turns a launch request into a group start on the runner it owns, and the answer into either a
// GroupChild or a LaunchFailure.
class GroupLauncher final : public WorkerLauncher {
 public:
  explicit GroupLauncher(std::unique_ptr<core::ProcessRunner> runner) : runner_(std::move(runner)) {}

  Launched launch(const LaunchSpec& spec) override {
    // An input mode other than kPipe is started with kNull.
    const core::GroupInput input = spec.input == InputMode::kPipe ? core::GroupInput::kPipe : core::GroupInput::kNull;
    core::Started<std::unique_ptr<core::ProcessGroup>> started = runner_->start_group({spec.program, spec.args}, input);
    if (auto* failure = std::get_if<core::StartFailure>(&started)) {
      // Only an isolation failure keeps its own stage; any other becomes kStart. The text is moved
      // out, as `started` is not used again.
      const auto stage = failure->stage == core::StartFailure::Stage::kIsolate ? LaunchFailure::Stage::kIsolate
                                                                               : LaunchFailure::Stage::kStart;
      return LaunchFailure{stage, std::move(failure->text)};
    }
    // The failure case has returned, so the group is there to be moved into the child, which from
    // then on owns it.
    return std::make_unique<GroupChild>(std::get<std::unique_ptr<core::ProcessGroup>>(std::move(started)));
  }

 private:
  std::unique_ptr<core::ProcessRunner> runner_;
};

}  // namespace

// Taking the runner as a parameter lets a caller choose what starts the groups; the launcher takes
// ownership of it.
std::unique_ptr<WorkerLauncher> make_launcher(std::unique_ptr<core::ProcessRunner> runner) {
  return std::make_unique<GroupLauncher>(std::move(runner));
}

std::unique_ptr<WorkerLauncher> make_system_launcher() { return make_launcher(core::system_process_runner()); }

}  // namespace kiv::dictation
