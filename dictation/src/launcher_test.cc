#include "dictation/src/launcher.h"

#include <gtest/gtest.h>

#include "core/src/testing/fake_process_runner.h"

namespace kiv::dictation {
namespace {

using core::testing::FakeProcessRunner;

TEST(Launcher, AWorkerIsAGroupOfTheRunner) {
  auto fake = std::make_unique<FakeProcessRunner>();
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
  EXPECT_EQ(start.start.args, (std::vector<std::string>{"record", "--model", "a b"}));
  EXPECT_FALSE(start.start.search_path);
  EXPECT_EQ(start.input, core::GroupInput::kNull);

  LineReader lines(**child);
  EXPECT_EQ(lines.next(), "ready");
  EXPECT_EQ(lines.next(), std::nullopt);
  EXPECT_EQ(lines.stop(), LineStop::kEnd);
  EXPECT_EQ((*child)->wait(), (std::variant<int, std::string>(3)));
  child->reset();
  EXPECT_TRUE(start.group->ended);
}

TEST(Launcher, AFailureSaysWhetherTheWorkerStartedAtAll) {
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
    EXPECT_EQ(runner.starts.at(0).input, core::GroupInput::kPipe);
  }
}

}  // namespace
}  // namespace kiv::dictation
