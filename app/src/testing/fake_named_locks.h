// Named locks for the tests of their holders: a scope can be marked busy or
// unopenable, and every acquire and release is written to a log ("acquire
// Download 30000", "busy Download", "release Download"), so a test can check
// that a holder releases on all its paths and keeps the lock order.
// Thread-safe.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/src/online/named_lock.h"

namespace kiv::app::testing {

class FakeNamedLocks final : public NamedLocks {
 public:
  FakeNamedLocks();
  ~FakeNamedLocks() override;

  // Later acquires of the scope fail with kLockBusy, or kLockOpenFailed.
  void set_busy(const std::string& scope);
  void set_unopenable(const std::string& scope);
  void clear(const std::string& scope);

  LockResult acquire(std::string_view scope, uint32_t wait_ms) override;

  std::vector<std::string> log() const;
  // Scopes held right now.
  std::vector<std::string> held() const;

 private:
  struct Shared;
  enum class Refusal { kBusy, kUnopenable };
  std::shared_ptr<Shared> shared_;  // shared with the holders it hands out
};

}  // namespace kiv::app::testing
