/*
 * Checks the tool runner twice: over a fake process runner, where the recorded starts show what
 * was passed on, and over the system's runner with real shell processes. The fake's list keeps
 * attempts in call order, so the assertions index into it by position. The elevated start is
 * observed through a pipe, because nothing waits for that process or captures its output.
 */
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/src/system/system_seams.h"
#include "app/src/system/system_tools.h"
#include "core/src/testing/fake_process_runner.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using Argv = std::vector<std::string>;

// Tools run and start through the process runner, never searched for.
TEST(ToolRunner, RunsAndStartsThroughTheProcessRunner) {
  auto fake = std::make_unique<core::testing::FakeProcessRunner>();
  // Taken before the move below: the runner then owns the fake, so this reference is good only
  // while `runner` lives.
  core::testing::FakeProcessRunner& processes = *fake;
  processes.runs["/w/System32/sc"] = {.exit_status = 1060, .output = "FAILED 1060"};
  processes.failures["/w/missing"] = {core::StartFailure::Stage::kStart, 2, "No such file or directory (os error 2)"};
  const std::unique_ptr<ToolRunner> runner = tool_runner(std::move(fake));

  const ToolRun query = runner->run("/w/System32/sc", Argv{"query", "kiv"}, true);
  EXPECT_TRUE(query.started);
  // A non-zero exit still counts as started; only succeeded() tells the two apart.
  EXPECT_EQ(query.exit_code, 1060);
  EXPECT_EQ(query.output, "FAILED 1060");
  // The scripted output is the same as before, so an empty string here shows that the capture flag
  // was passed on.
  EXPECT_EQ(runner->run("/w/System32/sc", Argv{}, false).output, "");
  EXPECT_FALSE(runner->run("/w/missing", Argv{}, true).started);

  EXPECT_TRUE(runner->start("/w/explorer", Argv{"C:\\a b"}).ok());
  EXPECT_TRUE(runner->start_hidden("/w/System32/shutdown", Argv{"/r"}).ok());
  const core::Status refused = runner->start("/w/missing", Argv{});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().detail, "No such file or directory (os error 2)");

  using Kind = core::testing::FakeProcessRunner::Kind;
  // Failed attempts are recorded too: indexes 0 to 2 are the runs, 3 and 4 the two starts, 5 the
  // refused one.
  ASSERT_EQ(processes.starts.size(), 6u);
  EXPECT_EQ(processes.starts[0].kind, Kind::kRun);
  EXPECT_EQ(processes.starts[0].start.args, (Argv{"query", "kiv"}));
  EXPECT_TRUE(processes.starts[0].options.capture_output);
  EXPECT_FALSE(processes.starts[1].options.capture_output);
  EXPECT_EQ(processes.starts[3].kind, Kind::kDetached);
  EXPECT_FALSE(processes.starts[3].start.hidden);
  EXPECT_TRUE(processes.starts[4].start.hidden);
  for (const auto& start : processes.starts) EXPECT_FALSE(start.start.search_path);
}

class PosixToolRunnerTest : public core::testing::ScratchFolder {
 protected:
  std::unique_ptr<ToolRunner> runner_ = system_tool_runner();
};

TEST_F(PosixToolRunnerTest, ToolsRunToTheirEnd) {
  // After `-c` and the script, sh takes the next argument as $0, so "two words" is $1. It arrives
  // whole only if no step splits arguments at spaces.
  const ToolRun run = runner_->run("/bin/sh", Argv{"-c", "echo \"$1\"; exit 3", "sh", "two words"}, true);
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_EQ(run.output, "two words\n");
  EXPECT_FALSE(runner_->run(dir_ / "kiv-no-such-tool", Argv{}, true).started);
  // A bare name is not looked for on the search path.
  EXPECT_FALSE(runner_->run("sh", Argv{"-c", "exit 0"}, false).started);
}

TEST_F(PosixToolRunnerTest, TheElevatedStartRunsTheProgramWithItsArguments) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const std::unique_ptr<AdminRunner> admin = system_admin_runner(*runner_);
  // The write end's number goes into the script, so with descriptor 5 it ends in `>&5`; the child
  // must inherit that descriptor. printf repeats its format per argument, so each one ends in a
  // bar.
  const Argv args = {"-c", "printf '%s|' \"$@\" >&" + std::to_string(pipe_fds[1]), "sh", "--install-update",
                     "--from", "/a folder/Updates"};
  const bool started = admin->start_as_admin("/bin/sh", args);
  ::close(pipe_fds[1]);
  // Checked after closing our write end: while the parent holds it open, the loop below would get
  // no end of file and would wait out its timeout.
  ASSERT_TRUE(started);
  std::string heard;
  pollfd p{pipe_fds[0], POLLIN, 0};
  char buffer[256];
  // Each wait is limited to ten seconds, so a child that never writes fails the comparison instead
  // of hanging the test.
  while (::poll(&p, 1, 10000) > 0) {
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    heard.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipe_fds[0]);
  EXPECT_EQ(heard, "--install-update|--from|/a folder/Updates|");
  EXPECT_FALSE(admin->start_as_admin(dir_ / "missing", Argv{}));
}

}  // namespace
}  // namespace kiv::app
