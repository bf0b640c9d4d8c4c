// A folder lock for tests, and writers started by hand over it.
#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include "core/src/platform/folder_lock.h"
#include "core/src/platform/folder_writer.h"

namespace kiv::core::testing {

// Always free at once. It counts how often it was taken, knows whether it
// is held and can be made to fail; the test keeps the state and gives the
// lock to a writer. Any thread.
class FakeFolderLock final : public FolderLock {
 public:
  struct State {
    std::atomic<bool> held{false};
    std::atomic<int> taken{0};
    std::atomic<bool> fail{false};
  };

  explicit FakeFolderLock(std::shared_ptr<State> state) : state_(std::move(state)) {}
  Status lock() override;
  void unlock() override { state_->held = false; }

 private:
  std::shared_ptr<State> state_;
};

// A writer whose saves run only when the test calls run_waiting() or
// flush(), over a fake lock with the given (or a fresh) state.
std::shared_ptr<FolderWriter> by_hand_writer(
    std::shared_ptr<FakeFolderLock::State> state = std::make_shared<FakeFolderLock::State>());

}  // namespace kiv::core::testing
