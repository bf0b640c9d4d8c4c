// An in-memory registry for tests: keys hold named raw values; a key that
// was never given a value (or created) does not open. Counts the opens, so a
// test can tell that the registry was not consulted.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "core/src/platform/registry_mirror.h"

namespace kiv::core {

class FakeRegistryMirror final : public RegistryMirror {
 public:
  void create_key(const std::string& path);
  void set(const std::string& path, const std::string& name, RegistryValue value);
  void remove(const std::string& path, const std::string& name);

  Result<std::unique_ptr<RegistryKey>> open_user_key(std::string_view path) const override;
  int opens() const { return opens_; }

 private:
  using Values = std::map<std::string, RegistryValue, std::less<>>;
  mutable std::mutex mutex_;
  std::map<std::string, Values, std::less<>> keys_;
  mutable std::atomic<int> opens_{0};
};

}  // namespace kiv::core
