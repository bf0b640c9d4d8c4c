#include "app/src/commands/task_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kiv::app {
namespace {

// Counts arrivals; wait() returns once `n` have arrived (or after ten
// seconds, so a fault fails the test instead of hanging it).
class Gate {
 public:
  void arrive() {
    std::lock_guard lock(mutex_);
    ++arrived_;
    cv_.notify_all();
  }
  bool wait(int n) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return arrived_ >= n; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int arrived_ = 0;
};

TEST(TaskRuntime, TasksRunOffTheCallingThread) {
  TaskRuntime runtime(2);
  Gate done;
  std::atomic<bool> elsewhere{false};
  const auto caller = std::this_thread::get_id();
  runtime.spawn([&] {
    elsewhere = std::this_thread::get_id() != caller;
    done.arrive();
  });
  ASSERT_TRUE(done.wait(1));
  EXPECT_TRUE(elsewhere);
}

// Blocking work that waits for its peers needs them all running at once:
// the blocking pool grows past the task pool's size.
TEST(TaskRuntime, TheBlockingPoolGrowsForWorkThatWaits) {
  TaskRuntime runtime(2);
  constexpr int kJobs = 12;
  Gate started;
  Gate finished;
  for (int i = 0; i < kJobs; ++i) {
    runtime.spawn_blocking([&] {
      started.arrive();
      if (started.wait(kJobs)) finished.arrive();
    });
  }
  EXPECT_TRUE(finished.wait(kJobs));
}

TEST(TaskRuntime, ReleaseRunsWhatIsQueuedAndSurvivesThrowingWork) {
  std::atomic<int> ran{0};
  {
    TaskRuntime runtime(1);
    runtime.spawn([] { throw std::runtime_error("boom"); });
    for (int i = 0; i < 20; ++i) runtime.spawn([&] { ++ran; });
    runtime.spawn([&] { runtime.spawn_blocking([&] { ++ran; }); });
  }
  EXPECT_EQ(ran.load(), 21);
}

}  // namespace
}  // namespace kiv::app
