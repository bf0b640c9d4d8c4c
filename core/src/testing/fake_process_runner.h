// A ProcessRunner that starts nothing, for the tests of code that starts
// programs: it records every start and answers as scripted. Used on the
// thread of the test that holds it (a group's reads included).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/src/platform/process_runner.h"

namespace kiv::core::testing {

// One started group as the test sees it; it outlives the group itself.
struct FakeGroupState {
  std::string output;  // what the program writes, read out in order
  size_t read = 0;     // how much of it was read
  int exit_code = 0;
  bool exited = false;  // the first process has ended by itself
  std::string input;  // what was written to it
  bool input_closed = false;
  bool read_cancelled = false;
  bool ended = false;
};

class FakeProcessRunner final : public ProcessRunner {
 public:
  enum class Kind { kDetached, kRun, kGroup };
  struct Record {
    Kind kind = Kind::kDetached;
    ProcessStart start;
    RunOptions options;                       // a run's
    GroupInput input = GroupInput::kNull;     // a group's
    ExitWatch on_exit;                        // a detached start's, for the test to call
    std::shared_ptr<FakeGroupState> group;    // a group's
  };

  // Every start asked for, in order (failed ones too).
  std::vector<Record> starts;
  // Programs that do not start, and why.
  std::map<std::filesystem::path, StartFailure> failures;
  // What a run of a program gives; any other run exits 0 having written
  // nothing.
  std::map<std::filesystem::path, ProcessRun> runs;
  // What the program of the next groups writes and its exit code.
  std::string group_output;
  int group_exit_code = 0;

  Started<ProcessId> start_detached(const ProcessStart& start, ExitWatch on_exit) override;
  Started<ProcessRun> run(const ProcessStart& start, const RunOptions& options) override;
  Started<std::unique_ptr<ProcessGroup>> start_group(const ProcessStart& start, GroupInput input) override;
};

}  // namespace kiv::core::testing
