/*
 * Exercises the process runner against a real child program whose first argument selects what it
 * does. The fixture builds the start description, starts it as a captured run or as a group, and
 * unwraps the variant that comes back: a failed start is recorded as a test failure, and the
 * caller gets an empty run or a null group. Tests that expect a refused start, or start a detached
 * program, call runner_ directly instead. For a group, the order is to feed its input, close it,
 * and then read the output to its end.
 */
#include "core/src/platform/process_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/src/base/os.h"

namespace kiv::core {
namespace {

using Args = std::vector<std::string>;

class ProcessRunnerTest : public ::testing::Test {
 protected:
  // The arguments leave out the program's own name: the first one given here reaches the child as
  // argv[1], where it looks for its mode.
  static ProcessStart child(Args args) { return ProcessStart{KIV_PROCESS_TEST_CHILD, std::move(args)}; }

  // Captures standard output but not standard error unless told otherwise. ADD_FAILURE is used
  // because a fatal assertion cannot return from a function that has a result, so after a failed
  // start the test goes on with an empty ProcessRun.
  ProcessRun run(const ProcessStart& start, RunOptions options = {.capture_output = true}) {
    Started<ProcessRun> started = runner_->run(start, options);
    if (auto* failure = std::get_if<StartFailure>(&started)) {
      ADD_FAILURE() << "did not start: " << failure->text;
      return {};
    }
    return std::get<ProcessRun>(std::move(started));
  }

  // Gives null after a failed start, so callers must check the pointer before they use it.
  std::unique_ptr<ProcessGroup> group(const ProcessStart& start, GroupInput input) {
    Started<std::unique_ptr<ProcessGroup>> started = runner_->start_group(start, input);
    if (auto* failure = std::get_if<StartFailure>(&started)) {
      ADD_FAILURE() << "did not start: " << failure->text;
      return nullptr;
    }
    // The variant has to be moved from, since the unique_ptr inside it cannot be copied.
    return std::get<std::unique_ptr<ProcessGroup>>(std::move(started));
  }

  static std::string read_all(ProcessGroup& group) {
    std::string out;
    char buffer[64];
    for (;;) {
      const PipeRead got = group.read_output(buffer);
      // Only got.size bytes of the buffer are fresh, and longer output takes several rounds.
      // Whatever is not kData ends the loop, so a failed read shows up as output that is too
      // short, not as an error.
      if (got.kind != PipeRead::Kind::kData) return out;
      out.append(buffer, got.size);
    }
  }

  std::unique_ptr<ProcessRunner> runner_ = system_process_runner();
};

// On Windows every argument travels through one quoted command line and
// the child's runtime splits it again.
TEST_F(ProcessRunnerTest, ArgumentsArriveExactlyAsGiven) {
  // These are the cases where quoting goes wrong: an empty argument vanishes unless it is quoted,
  // and a backslash is literal except in front of a quote, so one at the end of a quoted argument
  // would swallow the closing quote.
  const Args awkward = {"",         "two words", "tab\there", "say \"hi\"", R"(C:\dir\)", R"(a\\"b)",
                        R"(\\server\share\)", "\\", "\"", "আমি বাংলা", "-x", "--to=a b"};
  // The leading "args" is the mode. The child does not write it back, so the expected list is
  // awkward alone.
  Args args = {"args"};
  args.insert(args.end(), awkward.begin(), awkward.end());
  const ProcessRun done = run(child(args));
  Args heard;
  // Each argument ends with a NUL, which keeps empty ones visible: the output "\0two words\0"
  // gives "" from 0 to 0, then "two words" from 1 to 10.
  for (size_t start = 0, end; (end = done.output.find('\0', start)) != std::string::npos; start = end + 1) {
    heard.push_back(done.output.substr(start, end - start));
  }
  EXPECT_EQ(heard, awkward);
  EXPECT_EQ(done.exit_status, 0);
}

TEST_F(ProcessRunnerTest, ARunCapturesEachStreamAsAsked) {
  const ProcessStart start = child({"streams", "to out", "to errors", "3"});
  const ProcessRun both = run(start, {.capture_output = true, .capture_errors = true});
  EXPECT_EQ(both.output, "to out");
  EXPECT_EQ(both.errors, "to errors");
  EXPECT_EQ(both.exit_status, 3);
  EXPECT_FALSE(both.timed_out);
  // The child still writes "to out" here; a stream that was not asked for must leave its field
  // empty.
  const ProcessRun errors_only = run(start, {.capture_errors = true});
  EXPECT_EQ(errors_only.output, "");
  EXPECT_EQ(errors_only.errors, "to errors");
  const ProcessRun neither = run(start, {});
  EXPECT_EQ(neither.output + neither.errors, "");
  EXPECT_EQ(neither.exit_status, 3);
}

TEST_F(ProcessRunnerTest, TheTimeLimitEndsAProgramThatOutlastsIt) {
  // The hang child neither writes nor exits, so only the time limit can end the run, with a pipe
  // to read and without one.
  for (const bool capture : {true, false}) {
    const ProcessRun killed =
        run(child({"hang"}), {.capture_output = capture, .time_limit = std::chrono::milliseconds(20)});
    EXPECT_TRUE(killed.timed_out) << capture;
    EXPECT_NE(killed.exit_status, 0) << capture;
  }
  // The child insists on all three values after "streams", hence the empty error text. The limit
  // is far longer than the child needs, so the run has to return on the exit, not on the limit.
  const ProcessRun quick =
      run(child({"streams", "done", "", "0"}), {.capture_output = true, .time_limit = std::chrono::minutes(5)});
  EXPECT_FALSE(quick.timed_out);
  EXPECT_EQ(quick.output, "done");
}

TEST_F(ProcessRunnerTest, GivenEntriesLieOverTheEnvironment) {
  ProcessStart start = child({"env", "KIV_PROCESS_TEST"});
  // No entries are given yet, so this relies on the variable being absent from the environment the
  // tests run in.
  EXPECT_EQ(run(start).output, "(unset)");
  // For a name given twice, the first entry counts.
  start.environment = {"KIV_PROCESS_TEST=first", "KIV_PROCESS_TEST=second"};
  EXPECT_EQ(run(start).output, "first");
  // Groups are started by another call, so the same rule is checked there too.
  const std::unique_ptr<ProcessGroup> worker = group(start, GroupInput::kNull);
  ASSERT_NE(worker, nullptr);
  EXPECT_EQ(read_all(*worker), "first");
}

TEST_F(ProcessRunnerTest, ABareNameIsLookedUpOnlyWhenAsked) {
  const std::filesystem::path program(KIV_PROCESS_TEST_CHILD);
  const std::optional<std::string> saved = os::environment_variable("PATH");
  os::set_environment_variable("PATH", program.parent_path().string());
  // The stem has neither folder nor extension, so the program can be found only through PATH,
  // which now holds nothing but its folder.
  ProcessStart start{program.stem(), {"streams", "found", "", "0"}};
  const bool refused = std::holds_alternative<StartFailure>(runner_->run(start, {}));
  start.search_path = true;
  const ProcessRun found = run(start);
  // PATH belongs to the whole process. Both results are held in locals and judged after it is
  // restored, so later tests do not see the change.
  os::set_environment_variable("PATH", saved);
  EXPECT_TRUE(refused);
  EXPECT_EQ(found.output, "found");
}

TEST_F(ProcessRunnerTest, AMissingProgramDoesNotStartWhicheverWay) {
  // The folder exists and only the file is missing. On Windows a missing folder would give a
  // different code, 3 instead of 2.
  const ProcessStart missing{std::filesystem::path(KIV_PROCESS_TEST_CHILD).parent_path() / "kiv-no-such-program"};
  // A fatal assertion in here leaves only the lambda, so the other ways of starting are still
  // checked.
  const auto check = [](const StartFailure* failure) {
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->stage, StartFailure::Stage::kStart);
    EXPECT_EQ(failure->code, 2);  // ENOENT, ERROR_FILE_NOT_FOUND
    EXPECT_TRUE(failure->text.ends_with(" (os error 2)")) << failure->text;
  };
  // The result needs a name because get_if points into the variant, which must outlive the check.
  auto run_started = runner_->run(missing, {});
  check(std::get_if<StartFailure>(&run_started));
  auto detached = runner_->start_detached(missing, {});
  check(std::get_if<StartFailure>(&detached));
  auto grouped = runner_->start_group(missing, GroupInput::kPipe);
  check(std::get_if<StartFailure>(&grouped));
}

TEST_F(ProcessRunnerTest, ADetachedProgramIsWatchedToItsEnd) {
  std::mutex mutex;
  std::condition_variable told;
  std::optional<int> status;
  ProcessStart start = child({"streams", "", "", "7"});
  start.hidden = true;
  // The callback writes to this test's locals by reference, so the test must not return before it
  // has run.
  auto started = runner_->start_detached(start, [&](int exit_status) {
    const std::lock_guard lock(mutex);
    status = exit_status;
    // Notifying with the lock held keeps the waiting test from waking and destroying the condition
    // variable during this call.
    told.notify_one();
  });
  ASSERT_TRUE(std::holds_alternative<ProcessId>(started));
  EXPECT_GT(std::get<ProcessId>(started), 0);
  std::unique_lock lock(mutex);
  // The predicate also covers a child that ended before the wait began, when the notification has
  // already passed.
  told.wait(lock, [&] { return status.has_value(); });
  EXPECT_EQ(status, 7);
}

TEST_F(ProcessRunnerTest, AGroupTalksThroughItsPipes) {
  const std::unique_ptr<ProcessGroup> echo = group(child({"echo"}), GroupInput::kPipe);
  ASSERT_NE(echo, nullptr);
  EXPECT_TRUE(echo->write_input("one line\nআর একটি\n"));
  // The child's fread waits for 512 bytes or the end of input. This text is shorter, so nothing
  // comes back until the input is closed, and reading first would block for ever.
  echo->close_input();
  EXPECT_FALSE(echo->write_input("late"));
  EXPECT_EQ(read_all(*echo), "one line\nআর একটি\n");
  // Matches only the int alternative, the exit status; a wait that gives a string fails the
  // comparison.
  EXPECT_EQ(echo->wait(), (std::variant<int, std::string>(0)));
  echo->end();
  // Ending a group a second time must do no harm.
  echo->end();
}

TEST_F(ProcessRunnerTest, CancellingWakesABlockedRead) {
  const std::unique_ptr<ProcessGroup> hung = group(child({"hang"}), GroupInput::kNull);
  ASSERT_NE(hung, nullptr);
  EXPECT_FALSE(hung->write_input("x"));  // its input is no pipe
  // A plain optional is enough: the reader sets it before done, and this thread looks at it only
  // after the join.
  std::optional<PipeRead> got;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    char buffer[16];
    got = hung->read_output(buffer);
    done = true;
  });
  // Again until the reader is back: a cancel may come before its read
  // has begun.
  while (!done) {
    hung->cancel_read();
    std::this_thread::yield();
  }
  reader.join();
  ASSERT_TRUE(got.has_value());
  // A cancelled read reports the end of the output, just as a closed pipe would.
  EXPECT_EQ(got->kind, PipeRead::Kind::kEnd);
  // The hang child never exits by itself.
  hung->end();
}

}  // namespace
}  // namespace kiv::core
