#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/src/system/system_seams.h"
#include "app/src/system/system_tools.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using Argv = std::vector<std::string>;

class PosixToolRunnerTest : public core::testing::ScratchFolder {
 protected:
  std::unique_ptr<ToolRunner> runner_ = system_tool_runner();
};

TEST_F(PosixToolRunnerTest, ToolsRunToTheirEnd) {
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
  const Argv args = {"-c", "printf '%s|' \"$@\" >&" + std::to_string(pipe_fds[1]), "sh", "--install-update",
                     "--from", "/a folder/Updates"};
  const bool started = admin->start_as_admin("/bin/sh", args);
  ::close(pipe_fds[1]);
  ASSERT_TRUE(started);
  std::string heard;
  pollfd p{pipe_fds[0], POLLIN, 0};
  char buffer[256];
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
