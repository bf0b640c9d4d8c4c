/*
 * Answers requests to start programs from scripted maps, recording each one before it looks for a
 * failure. A group and its record share one state, so the test can see what was written, and
 * change the output or the exit flag, while the code under test holds the group.
 */
#include "core/src/testing/fake_process_runner.h"

#include <algorithm>
#include <cstring>

namespace kiv::core::testing {

namespace {

class FakeGroup final : public ProcessGroup {
 public:
  explicit FakeGroup(std::shared_ptr<FakeGroupState> state) : state_(std::move(state)) {}
  // Releasing the group marks it ended in the shared state, where the test can still see it.
  ~FakeGroup() override { end(); }

  PipeRead read_output(std::span<char> buffer) override {
    FakeGroupState& s = *state_;
    if (s.read_cancelled || s.ended || s.read == s.output.size()) return {PipeRead::Kind::kEnd, 0};
    // Ten bytes of output read with a buffer of four come as 4, 4 and 2, then the end.
    const size_t n = std::min(buffer.size(), s.output.size() - s.read);
    std::memcpy(buffer.data(), s.output.data() + s.read, n);
    s.read += n;
    return {PipeRead::Kind::kData, n};
  }
  void cancel_read() override { state_->read_cancelled = true; }
  bool write_input(std::string_view bytes) override {
    if (state_->input_closed || state_->ended) return false;
    state_->input += bytes;
    return true;
  }
  void close_input() override { state_->input_closed = true; }
  // Answers at once, whether or not the program is marked as exited.
  std::variant<int, std::string> wait() override { return state_->exit_code; }
  bool has_exited() override { return state_->exited || state_->ended; }
  void end() override {
    state_->ended = true;
    state_->input_closed = true;
  }

 private:
  std::shared_ptr<FakeGroupState> state_;
};

}  // namespace

Started<ProcessId> FakeProcessRunner::start_detached(const ProcessStart& start, ExitWatch on_exit) {
  starts.push_back({Kind::kDetached, start, {}, GroupInput::kNull, std::move(on_exit), nullptr});
  if (auto it = failures.find(start.program); it != failures.end()) return it->second;
  // The id is the start's place in the list, counted from 1; failed starts and other kinds use up
  // numbers too.
  return static_cast<ProcessId>(starts.size());
}

Started<ProcessRun> FakeProcessRunner::run(const ProcessStart& start, const RunOptions& options) {
  starts.push_back({Kind::kRun, start, options, GroupInput::kNull, {}, nullptr});
  if (auto it = failures.find(start.program); it != failures.end()) return it->second;
  ProcessRun result;
  result.exit_status = 0;
  // A scripted result replaces the default whole, its exit status included.
  if (auto it = runs.find(start.program); it != runs.end()) result = it->second;
  // Scripted text that the caller did not ask to capture is dropped.
  if (!options.capture_output) result.output.clear();
  if (!options.capture_errors) result.errors.clear();
  return result;
}

Started<std::unique_ptr<ProcessGroup>> FakeProcessRunner::start_group(const ProcessStart& start, GroupInput input) {
  auto state = std::make_shared<FakeGroupState>();
  // Copied at the start, so changing group_output later affects only later groups.
  state->output = group_output;
  state->exit_code = group_exit_code;
  // Without an input pipe, write_input() refuses from the beginning.
  state->input_closed = input == GroupInput::kNull;
  starts.push_back({Kind::kGroup, start, {}, input, {}, state});
  if (auto it = failures.find(start.program); it != failures.end()) return it->second;
  return std::unique_ptr<ProcessGroup>(std::make_unique<FakeGroup>(std::move(state)));
}

}  // namespace kiv::core::testing
