#include "app/src/commands/task_runtime.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace kiv::app {

// Threads that take work from one queue. A growing pool starts a thread
// when work arrives and none is idle, up to `max_threads`; past that, work
// waits in the queue.
class TaskRuntime::Pool {
 public:
  Pool(size_t threads, size_t max_threads) : max_threads_(max_threads) {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < threads; ++i) start_thread();
  }

  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  void push(std::function<void()> work) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(work));
      if (idle_ < queue_.size() && threads_.size() < max_threads_) start_thread();
    }
    wake_.notify_one();
  }

 private:
  void start_thread() { threads_.emplace_back([this] { work_loop(); }); }

  void work_loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      --idle_;
      if (queue_.empty()) return;  // stopping, and nothing left to run
      std::function<void()> work = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      // The dispatcher catches what a command throws; this keeps the
      // thread alive whatever other work does.
      try {
        work();
      } catch (...) {
      }
      work = nullptr;
      lock.lock();
    }
  }

  const size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;
  bool stopping_ = false;
};

size_t TaskRuntime::default_workers() {
  return std::clamp<size_t>(std::thread::hardware_concurrency(), 2, 8);
}

TaskRuntime::TaskRuntime(size_t workers)
    : tasks_(std::make_unique<Pool>(workers, workers)),
      // As many blocking threads as the largest burst needs, like the
      // runtimes this follows; 512 only stops a runaway.
      blocking_(std::make_unique<Pool>(0, 512)) {}

TaskRuntime::~TaskRuntime() {
  // Tasks may still hand work to the blocking pool, so they end first.
  tasks_.reset();
  blocking_.reset();
}

void TaskRuntime::spawn(std::function<void()> task) { tasks_->push(std::move(task)); }

void TaskRuntime::spawn_blocking(std::function<void()> work) { blocking_->push(std::move(work)); }

}  // namespace kiv::app
