/*
 * Tests the launcher on two levels. With a fake process runner it checks what a launch asks of the
 * runner and how the runner's output, exit code and failures come back through ChildProcess and
 * LaunchFailure. With the system's runner it starts a real scripted worker that starts a process
 * of its own, and checks that end() takes down both.
 */
#include "dictation/src/launcher.h"

#include <gtest/gtest.h>

#include "core/src/base/file_io.h"
#include "core/src/base/json.h"
#include "core/src/base/os.h"
#include "core/src/testing/fake_process_runner.h"
#include "core/src/testing/scratch_folder.h"
#include "dictation/src/testing/fake_worker.h"

namespace kiv::dictation {
namespace {

using core::testing::FakeProcessRunner;

TEST(Launcher, AWorkerIsAGroupOfTheRunner) {
  auto fake = std::make_unique<FakeProcessRunner>();
  // make_launcher takes ownership of the fake, so this reference is the way to reach it
  // afterwards. It stays usable while `launcher` lives.
  FakeProcessRunner& runner = *fake;
  runner.group_output = "ready\n";
  runner.group_exit_code = 3;
  const std::unique_ptr<WorkerLauncher> launcher = make_launcher(std::move(fake));
  WorkerLauncher::Launched launched =
      launcher->launch({"/opt/kiv/kiv-dictation", {"record", "--model", "a b"}, InputMode::kNull});
  auto* child = std::get_if<std::unique_ptr<ChildProcess>>(&launched);
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(runner.starts.size(), 1u);
  const FakeProcessRunner::Record& start = runner.starts[0];
  EXPECT_EQ(start.kind, FakeProcessRunner::Kind::kGroup);
  EXPECT_EQ(start.start.program, "/opt/kiv/kiv-dictation");
  // "a b" must arrive as one argument: the vector is passed on as it is, with no splitting at
  // spaces.
  EXPECT_EQ(start.start.args, (std::vector<std::string>{"record", "--model", "a b"}));
  EXPECT_FALSE(start.start.search_path);
  EXPECT_EQ(start.input, core::GroupInput::kNull);

  // `child` points to the unique_ptr inside the variant, hence two dereferences. A ChildProcess is
  // a ByteSource, so a LineReader can read it directly.
  LineReader lines(**child);
  EXPECT_EQ(lines.next(), "ready");
  EXPECT_EQ(lines.next(), std::nullopt);
  EXPECT_EQ(lines.stop(), LineStop::kEnd);
  EXPECT_EQ((*child)->wait(), (std::variant<int, std::string>(3)));
  // Destroying the child must end its group without a call to end().
  child->reset();
  EXPECT_TRUE(start.group->ended);
}

TEST(Launcher, AFailureSaysWhetherTheWorkerStartedAtAll) {
  // Both stages run through the same checks, so a launcher that reported one fixed stage would
  // fail for the other. The system's text must come through unchanged.
  for (const auto stage : {core::StartFailure::Stage::kStart, core::StartFailure::Stage::kIsolate}) {
    auto fake = std::make_unique<FakeProcessRunner>();
    FakeProcessRunner& runner = *fake;
    runner.failures["/w"] = {stage, 5, "Access is denied. (os error 5)"};
    const std::unique_ptr<WorkerLauncher> launcher = make_launcher(std::move(fake));
    WorkerLauncher::Launched launched = launcher->launch({"/w", {}, InputMode::kPipe});
    const auto* failure = std::get_if<LaunchFailure>(&launched);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->stage, stage == core::StartFailure::Stage::kIsolate ? LaunchFailure::Stage::kIsolate
                                                                             : LaunchFailure::Stage::kStart);
    EXPECT_EQ(failure->os_text, "Access is denied. (os error 5)");
    // The fake records the start although it fails, so the requested input can still be checked.
    EXPECT_EQ(runner.starts.at(0).input, core::GroupInput::kPipe);
  }
}

// The system's group (a process group on Linux, a kill-on-close job on
// Windows) holds what the worker starts: ending it ends both.
class SystemLauncher : public core::testing::ScratchFolder {};

TEST_F(SystemLauncher, EndingAWorkerEndsWhatItStarted) {
  using namespace std::chrono_literals;
  const testing::ScopedSubreaper subreaper;
  const std::filesystem::path log = dir_ / "starts.jsonl";
  const std::filesystem::path pid_file = dir_ / "grandchild.pid";
  // The variable is set before the launch because the worker inherits this process's environment,
  // and removed right after it so that later workers do not get it.
  core::os::set_environment_variable("FAKE_DICTATION_LOG", core::path_to_utf8(log));
  // The order of the steps matters: the test reads the pid file as soon as `ready` arrives, so the
  // grandchild must be spawned first. The long sleep keeps the worker running until end() is
  // called.
  const testing::ScopedScript script(dir_ / "script.txt",
                                     {"spawn-grandchild " + core::path_to_utf8(pid_file), "emit ready", "sleep 100000"});
  WorkerLauncher::Launched launched = make_system_launcher()->launch({testing::fake_worker(), {}, InputMode::kPipe});
  core::os::set_environment_variable("FAKE_DICTATION_LOG", std::nullopt);
  auto* child = std::get_if<std::unique_ptr<ChildProcess>>(&launched);
  ASSERT_NE(child, nullptr);
  LineReader lines(**child);
  ASSERT_EQ(lines.next(), "ready");
  auto start = core::json::parse(core::read_text_file(log).value_or(""));
  ASSERT_TRUE(start.ok());
  const int worker = static_cast<int>(start->find("pid")->number);
  // A missing file gives "0", which the next assertion refuses, so the test never goes on to check
  // a process that was not started.
  const long grandchild = std::stol(core::read_text_file(pid_file).value_or("0"));
  ASSERT_GT(grandchild, 0);
  ASSERT_TRUE(core::os::process_alive(static_cast<int>(grandchild)));
  EXPECT_FALSE((*child)->has_exited());

  (*child)->end();
  // end() waits for the worker, so its exit is checked at once, while the grandchild is given up
  // to five seconds to disappear.
  EXPECT_TRUE((*child)->has_exited());
  EXPECT_FALSE(core::os::process_alive(worker));
  EXPECT_TRUE(testing::killed_within(grandchild, 5s)) << "the grandchild still runs";
  EXPECT_EQ(lines.next(), std::nullopt) << "every writer of the output has gone";
  EXPECT_TRUE(testing::no_children());
}

}  // namespace
}  // namespace kiv::dictation
