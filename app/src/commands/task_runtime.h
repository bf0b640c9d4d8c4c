// The settings window's task runtime: a fixed pool of threads for the
// asynchronous commands, and a pool for blocking work (network requests,
// child processes, long waits) that starts another thread whenever all of
// its threads are busy, so blocking work never holds up the tasks.
//
// Owned by the program's composition root; any thread may hand it work.
// Released, it first runs what is still queued, then joins its threads.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace kiv::app {

class TaskRuntime {
 public:
  explicit TaskRuntime(size_t workers = default_workers());
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;
  ~TaskRuntime();

  // One thread per processor, at least two and at most eight.
  static size_t default_workers();

  void spawn(std::function<void()> task);
  void spawn_blocking(std::function<void()> work);

 private:
  class Pool;
  std::unique_ptr<Pool> tasks_;
  std::unique_ptr<Pool> blocking_;
};

}  // namespace kiv::app
