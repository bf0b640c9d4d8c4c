/*
 * Queues work from other threads and runs it one piece at a time on the thread that calls run().
 * One mutex guards the queue, the exit code, the end-of-input mark and the count of open calls.
 */
#include "app/src/shell/main_loop.h"

namespace kiv::app {

void MainLoop::post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
  }
  wake_.notify_all();
}

void MainLoop::exit(int code) {
  {
    std::lock_guard lock(mutex_);
    // The first code stays; later ones are ignored.
    if (!exit_code_) exit_code_ = code;
  }
  wake_.notify_all();
}

void MainLoop::end_input() {
  {
    std::lock_guard lock(mutex_);
    input_ended_ = true;
  }
  wake_.notify_all();
}

bool MainLoop::input_ended() {
  std::lock_guard lock(mutex_);
  return input_ended_;
}

void MainLoop::call_started() {
  std::lock_guard lock(mutex_);
  ++in_flight_;
}

void MainLoop::call_answered() {
  {
    std::lock_guard lock(mutex_);
    --in_flight_;
  }
  wake_.notify_all();
}

int MainLoop::run() {
  for (;;) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return exit_code_ || !work_.empty() || (input_ended_ && in_flight_ == 0); });
    // An exit code goes before queued work, and queued work before the normal end with 0.
    if (exit_code_) return *exit_code_;
    if (work_.empty()) return 0;
    std::function<void()> work = std::move(work_.front());
    work_.pop_front();
    // Released first, because the work may itself post, exit or answer, which locks this mutex
    // again.
    lock.unlock();
    work();
  }
}

void MainLoop::discard_pending() {
  // Takes the work out so that it is destroyed after the lock is released: a responder dropped
  // with it would call call_answered(), which needs the mutex.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(work_);
  }
}

}  // namespace kiv::app
