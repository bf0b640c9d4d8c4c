#include "core/src/testing/fake_registry.h"

namespace kiv::core {

namespace {

// A snapshot of the key's values taken when it was opened.
class FakeRegistryKey final : public RegistryKey {
 public:
  explicit FakeRegistryKey(std::map<std::string, RegistryValue, std::less<>> values)
      : values_(std::move(values)) {}
  std::optional<RegistryValue> value(std::string_view name) const override {
    const auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::map<std::string, RegistryValue, std::less<>> values_;
};

}  // namespace

void FakeRegistryMirror::create_key(const std::string& path) {
  std::lock_guard lock(mutex_);
  keys_[path];
}

void FakeRegistryMirror::set(const std::string& path, const std::string& name, RegistryValue value) {
  std::lock_guard lock(mutex_);
  keys_[path][name] = std::move(value);
}

void FakeRegistryMirror::remove(const std::string& path, const std::string& name) {
  std::lock_guard lock(mutex_);
  const auto it = keys_.find(path);
  if (it != keys_.end()) it->second.erase(name);
}

Result<std::unique_ptr<RegistryKey>> FakeRegistryMirror::open_user_key(std::string_view path) const {
  ++opens_;
  std::lock_guard lock(mutex_);
  const auto it = keys_.find(path);
  if (it == keys_.end()) return Error::missing("registry key not found: " + std::string(path));
  return std::unique_ptr<RegistryKey>(std::make_unique<FakeRegistryKey>(it->second));
}

}  // namespace kiv::core
