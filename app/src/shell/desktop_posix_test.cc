#include <gtest/gtest.h>

#include <optional>

#include "app/src/shell/desktop.h"

namespace kiv::app {
namespace {

// xdg-open as a table: it ends at once with `status`, ends only later
// (none), or does not start.
class QuickRunner final : public core::ProcessRunner {
 public:
  std::optional<int> status;
  bool starts = true;
  std::vector<core::ProcessStart> started;

  core::Started<core::ProcessId> start_detached(const core::ProcessStart& start, core::ExitWatch on_exit) override {
    started.push_back(start);
    if (!starts) return core::StartFailure{core::StartFailure::Stage::kStart, 2, "No such file or directory"};
    if (status) on_exit(*status);
    return core::ProcessId{7};
  }
  core::Started<core::ProcessRun> run(const core::ProcessStart&, const core::RunOptions&) override { return {}; }
  core::Started<std::unique_ptr<core::ProcessGroup>> start_group(const core::ProcessStart&, core::GroupInput) override {
    return core::StartFailure{};
  }
};

TEST(XdgOpenTest, OnlyAnOpenerThatSaysSoFails) {
  struct Case {
    std::optional<int> status;
    bool starts;
    bool opened;
  };
  const Case cases[] = {
      {0, true, true},
      {3, true, false},  // no tool for the address
      {4, true, false},  // the tool failed
      // Still running when the wait is over: a browser it started itself.
      {std::nullopt, true, true},
      {std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.status.value_or(-1) << " " << c.starts);
    QuickRunner runner;
    runner.status = c.status;
    runner.starts = c.starts;
    const core::Status opened = open_with_xdg_open(runner, "https://x.example/a b;c", std::chrono::milliseconds(0));
    EXPECT_EQ(opened.ok(), c.opened);
    if (!c.opened) {
      EXPECT_EQ(opened.error().detail, kCouldNotOpen);
    }
    ASSERT_EQ(runner.started.size(), 1u);
    EXPECT_EQ(runner.started[0].program, "xdg-open");
    EXPECT_TRUE(runner.started[0].search_path);
    EXPECT_EQ(runner.started[0].args, std::vector<std::string>{"https://x.example/a b;c"});
  }
}

}  // namespace
}  // namespace kiv::app
