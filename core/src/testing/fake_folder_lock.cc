/*
 * Keeps the lock's condition in a state shared with the test, and builds writers over such a lock.
 */
#include "core/src/testing/fake_folder_lock.h"

namespace kiv::core::testing {

Status FakeFolderLock::lock() {
  // A failed attempt leaves `held` and `taken` as they were.
  if (state_->fail) return Error::access_denied("user-files.lock");
  state_->held = true;
  ++state_->taken;
  return {};
}

std::shared_ptr<FolderWriter> by_hand_writer(std::shared_ptr<FakeFolderLock::State> state) {
  return std::make_shared<FolderWriter>(std::make_unique<FakeFolderLock>(std::move(state)),
                                        FolderWriter::Start::kByHand);
}

}  // namespace kiv::core::testing
