/*
 * Exercises the process seams from fixed listings up to real children. The line count and the
 * tasklist arguments run on fakes, the runner and elevator tests start a real shell, and the list
 * test reads a scratch folder laid out like /proc. The elevator does not wait for its child, so
 * its test hears the arguments back through a pipe and reads until that pipe ends.
 */
#include "app/src/update/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/src/update/fake_processes.h"
#include "app/src/update/posix_processes.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;
using Argv = std::vector<std::string>;

TEST(AppIsRunning, CountsLinesNamingTheProgram) {
  struct Case {
    std::optional<std::string> listing;
    bool running;
  };
  const Case cases[] = {
      {std::nullopt, false},
      {"INFO: No tasks are running which match the specified criteria.\r\n", false},
      {"\"kiv.exe\",\"100\",\"Console\",\"1\",\"9,000 K\"\r\n", false},
      {"\"kiv.exe\",\"100\"\r\n\"KIV.EXE\",\"200\"\r\n", true},
      {"\"Kiv.exe\",\"100\"\n\"kiv.exe\",\"200\"", true},
      {"\"kiv.exe\",\"100\" \"kiv.exe\",\"200\"", false},  // one line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listing.value_or("(none)"));
    FakeProcessList list;
    list.listing = c.listing;
    EXPECT_EQ(app_is_running(list), c.running);
  }
}

TEST(AppIsRunning, AsksTasklistForTheImage) {
  FakeProcessRunner runner;
  runner.script("tasklist", {true, 1, "\"kiv.exe\",\"1\"\n\"kiv.exe\",\"2\"\n"});
  TasklistProcessList list(runner);
  EXPECT_TRUE(app_is_running(list));  // the exit code does not count
  EXPECT_EQ(runner.calls(), (std::vector<Argv>{{"tasklist", "/FI", "IMAGENAME eq kiv.exe", "/FO", "CSV", "/NH"}}));
  // With no tasklist scripted the run reports that it did not start, which gives no list at all.
  FakeProcessRunner none;
  TasklistProcessList unstartable(none);
  EXPECT_FALSE(unstartable.kiv_processes());
}

TEST(WindowsCommandLine, QuotesByTheUsualRules) {
  // The path ending in "x y\" needs its last backslash doubled, or it would escape the closing
  // quote; "plain\" stays bare and keeps its single one.
  const Argv args = {"--from", "C:\\Users\\A B\\Kiv\\Updates", "", "a\"b", "C:\\x y\\", "plain\\"};
  EXPECT_EQ(windows_command_line(args),
            R"(--from "C:\Users\A B\Kiv\Updates" "" "a\"b" "C:\x y\\" plain\)");
  EXPECT_EQ(windows_command_line(Argv{"IMAGENAME eq kiv.exe"}), "\"IMAGENAME eq kiv.exe\"");
}

class PosixProcessesTest : public core::testing::ScratchFolder {};

TEST_F(PosixProcessesTest, ToolsRunToTheirEnd) {
  PosixProcessRunner runner;
  // After -c and its script, sh takes the next argument as $0, so "two words" is $1. It comes back
  // whole only if the runner passes arguments on without splitting them.
  const ProcessRun run = runner.run("sh", Argv{"-c", "echo \"$1\"; exit 3", "sh", "two words"});
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_EQ(run.output, "two words\n");
  EXPECT_FALSE(runner.run("kiv-no-such-tool", Argv{}).started);
}

TEST_F(PosixProcessesTest, TheElevatorStartsTheProgramWithItsArguments) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  PosixElevator elevator;
  // The second "sh" fills $0 and so stays out of "$@", and printf repeats its format for each
  // argument. The script names the pipe's write end by number, which works only because the child
  // inherits the descriptor.
  const Argv args = {"-c", "printf '%s|' \"$@\" >&" + std::to_string(pipe_fds[1]), "sh", "--install-update",
                     "--from", "/a folder/Updates"};
  // The parent closes its own write end right after this, or read would not see the end of the
  // pipe once the child is gone.
  const bool started = elevator.start_elevated("/bin/sh", args);
  ::close(pipe_fds[1]);
  ASSERT_TRUE(started);
  std::string heard;
  pollfd p{pipe_fds[0], POLLIN, 0};
  char buffer[256];
  // Ten seconds with neither output nor end stop the wait, so a hanging child fails the comparison
  // below instead of blocking the test.
  while (::poll(&p, 1, 10000) > 0) {
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    heard.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipe_fds[0]);
  EXPECT_EQ(heard, "--install-update|--from|/a folder/Updates|");
  EXPECT_FALSE(elevator.start_elevated(dir_ / "missing", Argv{}));
}

TEST_F(PosixProcessesTest, TheProcessListReadsProc) {
  // Only the first and third of these count: the second has a longer name and self is not a
  // number.
  core::testing::write(dir_ / "12" / "comm", "kiv\n");
  core::testing::write(dir_ / "13" / "comm", "kiv-app\n");
  core::testing::write(dir_ / "14" / "comm", "kiv\n");
  core::testing::write(dir_ / "self" / "comm", "kiv\n");
  fs::create_directories(dir_ / "15");  // gone before its name was read
  ProcProcessList list(dir_);
  const std::optional<std::string> listing = list.kiv_processes();
  ASSERT_TRUE(listing);
  EXPECT_EQ(count_kiv_lines(*listing), 2u);
  EXPECT_NE(listing->find("\"kiv.exe\",\"12\"\n"), std::string::npos);
  EXPECT_FALSE(ProcProcessList(dir_ / "none").kiv_processes());
  EXPECT_TRUE(ProcProcessList().kiv_processes());
  EXPECT_FALSE(current_exe_path().empty());
}

}  // namespace
}  // namespace kiv::app
