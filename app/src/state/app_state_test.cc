/*
 * Checks that shared values are built once under concurrent first use, that the first registered
 * state is kept, and that pruning respects its cut-off. The pruning fixture combines a fixed
 * clock, a settings file in a scratch folder and four entries around the cut-off. Its tests set a
 * retention, prune, and read back which entries are left.
 */
#include "app/src/state/app_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "app/src/state/application.h"
#include "app/src/testing/recording_shell.h"
#include "core/src/testing/fake_clock.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using testing::RecordingShell;

namespace fs = std::filesystem;
using ::testing::ElementsAre;

constexpr double kNow = 1'700'000'000.25;

std::chrono::system_clock::time_point at_seconds(double seconds) {
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds)));
}

// Eight threads spin on `go` so that their first calls fall close together; until it is set the
// cell must be empty. Comparing addresses, not just the value 42, shows that they all got the one
// stored object.
TEST(OnceCell, ConcurrentFirstUsersWaitForOneBuild) {
  OnceCell<int> cell;
  std::atomic<int> builds{0};
  std::atomic<bool> go{false};
  std::vector<const int*> seen(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      seen[t] = &cell.get_or_init([&] {
        ++builds;
        return 42;
      });
    });
  }
  EXPECT_TRUE(cell.get() == nullptr);
  go = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(builds.load(), 1);
  for (const int* p : seen) EXPECT_EQ(p, cell.get());
  EXPECT_EQ(cell.get_or_init([] { return 0; }), 42);  // never built again
}

// make_engine counts its calls and then builds the real engine, so one build and four equal
// pointers show that the callers shared it.
TEST(AppState, TheEngineIsBuiltOnceForEveryUser) {
  std::atomic<int> builds{0};
  AppServices services;
  services.make_engine = [&builds] {
    ++builds;
    return init_app_engine();
  };
  AppState state(core::testing::scratch_folder(), "/fonts", nullptr, std::move(services));
  std::vector<std::thread> threads;
  std::vector<core::Engine*> engines(4);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] { engines[t] = state.engine().get(); });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(builds.load(), 1);
  ASSERT_NE(engines[0], nullptr);
  for (core::Engine* e : engines) EXPECT_EQ(e, engines[0]);
  // The companion engine converts like the keyboard's.
  EXPECT_EQ(state.engine()->phonetic("ami"), "আমি");
}

TEST(Application, TheFirstRegisteredStateStays) {
  RecordingShell shell;
  Application app(shell, {"kiv"});
  EXPECT_TRUE(app.state() == nullptr);
  auto first = std::make_unique<AppState>("/a", "/f", nullptr, AppServices{});
  AppState* kept = first.get();
  EXPECT_TRUE(app.manage(std::move(first)));
  EXPECT_FALSE(app.manage(std::make_unique<AppState>("/b", "/f", nullptr, AppServices{})));
  EXPECT_EQ(app.state(), kept);
  EXPECT_EQ(app.state()->data_folder(), "/a");
}

class PruneHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = core::HistoryStore::open(std::nullopt);
    ASSERT_TRUE(store.ok());
    // Taken before the store moves into the state, which owns it from then on; moving the
    // unique_ptr leaves the object where it is.
    store_ = store->get();
    // Ends one second before the cut-off, one millisecond before, exactly on it and one second
    // after show on which side the comparison is strict.
    for (double ended : {cutoff_ - 1, cutoff_ - 0.001, cutoff_, cutoff_ + 1}) {
      store_->add(core::HistoryEntry{0, ended - 10, ended, "app", "App", std::to_string(ended)});
    }
    AppServices services;
    services.wall_clock = &clock_;
    state_ = std::make_unique<AppState>(dir_, "/fonts", std::move(*store), std::move(services));
  }

  void set_retention(const char* json) { std::ofstream(dir_ / "settings.json") << json; }

  std::vector<double> ended() {
    std::vector<double> out;
    for (const auto& e : store_->entries("", 100, 0)) out.push_back(e.ended);
    return out;
  }

  fs::path dir_ = core::testing::scratch_folder();
  // 1,700,000,000.25 - 604,800 = 1,699,395,200.25, which matches a stored retention of 7 days.
  double cutoff_ = kNow - 7 * 86400.0;
  core::testing::FakeWallClock clock_{at_seconds(kNow)};
  core::HistoryStore* store_ = nullptr;
  std::unique_ptr<AppState> state_;
};

TEST_F(PruneHistory, KeepsTheEntryEndingAtTheCutoff) {
  set_retention(R"({"historyRetentionDays":7})");
  prune_history(*state_);
  // The two earlier entries are gone, and the rest are listed with the latest end first.
  EXPECT_THAT(ended(), ElementsAre(cutoff_ + 1, cutoff_));
}

// Prunes with no file, with 0 and with a string in place of the number; entries are never added
// back, so one final count of four covers all three.
TEST_F(PruneHistory, NothingForZeroRetentionOrNoFile) {
  prune_history(*state_);
  set_retention(R"({"historyRetentionDays":0})");
  prune_history(*state_);
  set_retention(R"({"historyRetentionDays":"7"})");  // invalid: the defaults
  prune_history(*state_);
  EXPECT_EQ(ended().size(), 4u);
}

TEST(PruneHistoryWithoutStore, DoesNothing) {
  const fs::path dir = core::testing::scratch_folder();
  std::ofstream(dir / "settings.json") << R"({"historyRetentionDays":7})";
  AppState state(dir, "/fonts", nullptr, AppServices{});
  prune_history(state);
  EXPECT_TRUE(state.history_store() == nullptr);
}

}  // namespace
}  // namespace kiv::app
