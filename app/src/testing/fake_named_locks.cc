/*
 * Grants and refuses named scopes from one mutex-guarded state, which the locks it hands out reach
 * as well. acquire() decides on the refusals and the held list, logs the outcome, and returns
 * either an error or a lock whose destruction logs the release and frees the scope.
 */
#include "app/src/testing/fake_named_locks.h"

#include <algorithm>
#include <functional>

namespace kiv::app::testing {

struct FakeNamedLocks::Shared {
  std::mutex mutex;
  std::map<std::string, Refusal> refusals;
  std::vector<std::string> log;
  std::vector<std::string> held;
};

namespace {

class FakeHolder final : public NamedLock::Holder {
 public:
  using Release = std::function<void()>;
  explicit FakeHolder(Release release) : release_(std::move(release)) {}
  // Runs the release callback, which takes the shared mutex, so a lock must not be destroyed by a
  // thread that already holds that mutex.
  ~FakeHolder() override { release_(); }

 private:
  Release release_;
};

}  // namespace

FakeNamedLocks::FakeNamedLocks() : shared_(std::make_shared<Shared>()) {}
FakeNamedLocks::~FakeNamedLocks() = default;

void FakeNamedLocks::set_busy(const std::string& scope) {
  std::lock_guard lock(shared_->mutex);
  shared_->refusals[scope] = Refusal::kBusy;
}

void FakeNamedLocks::set_unopenable(const std::string& scope) {
  std::lock_guard lock(shared_->mutex);
  shared_->refusals[scope] = Refusal::kUnopenable;
}

// Lifts only the marked refusal; a scope that is held stays busy until its holder goes.
void FakeNamedLocks::clear(const std::string& scope) {
  std::lock_guard lock(shared_->mutex);
  shared_->refusals.erase(scope);
}

LockResult FakeNamedLocks::acquire(std::string_view scope_view, uint32_t wait_ms) {
  const std::string scope(scope_view);
  std::lock_guard lock(shared_->mutex);
  const bool taken =
      std::find(shared_->held.begin(), shared_->held.end(), scope) != shared_->held.end();
  const auto refusal = shared_->refusals.find(scope);
  // Tested first, so an unopenable scope reports that even while it is held.
  if (refusal != shared_->refusals.end() && refusal->second == Refusal::kUnopenable) {
    shared_->log.push_back("unopenable " + scope);
    return LockResult::failed(kLockOpenFailed);
  }
  // The wait time is never spent: a second acquire of "Download" fails at once, even with 30000
  // ms.
  if (taken || refusal != shared_->refusals.end()) {
    shared_->log.push_back("busy " + scope);
    return LockResult::failed(kLockBusy);
  }
  shared_->log.push_back("acquire " + scope + " " + std::to_string(wait_ms));
  shared_->held.push_back(scope);
  // Weak, so a lock that outlives the fake releases nothing instead of touching freed state.
  std::weak_ptr<Shared> weak = shared_;
  return NamedLock(std::make_unique<FakeHolder>([weak, scope] {
    if (std::shared_ptr<Shared> s = weak.lock()) {
      std::lock_guard relock(s->mutex);
      s->log.push_back("release " + scope);
      // The search finds its entry, since a held scope is refused above and so is listed once,
      // until its own holder erases it.
      s->held.erase(std::find(s->held.begin(), s->held.end(), scope));
    }
  }));
}

std::vector<std::string> FakeNamedLocks::log() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->log;
}

std::vector<std::string> FakeNamedLocks::held() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->held;
}

}  // namespace kiv::app::testing
