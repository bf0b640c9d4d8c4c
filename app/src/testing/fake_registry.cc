#include "app/src/testing/fake_registry.h"

namespace kiv::app {

namespace {

core::Error denied() { return core::Error::access_denied("Access is denied. (os error 5)"); }

}  // namespace

class FakeKey final : public RegKey {
 public:
  FakeKey(FakeRegistry& registry, FakeRegistry::Where where, bool writable)
      : registry_(registry), where_(std::move(where)), writable_(writable) {}

  std::optional<core::RegistryValue> value(std::string_view name) const override {
    std::lock_guard lock(registry_.mutex_);
    const auto key = registry_.keys_.find(where_);
    if (key == registry_.keys_.end()) return std::nullopt;
    const auto found = key->second.find(name);
    if (found == key->second.end()) return std::nullopt;
    return found->second;
  }

  core::Result<std::vector<std::string>> subkey_names() const override {
    std::lock_guard lock(registry_.mutex_);
    std::vector<std::string> names;
    const std::string& path = std::get<2>(where_);
    for (const auto& [other, values] : registry_.keys_) {
      const std::string& child = std::get<2>(other);
      if (std::get<0>(other) != std::get<0>(where_) || std::get<1>(other) != std::get<1>(where_)) continue;
      if (child.size() <= path.size() + 1 || child.compare(0, path.size(), path) != 0 || child[path.size()] != '\\') {
        continue;
      }
      const std::string rest = child.substr(path.size() + 1);
      if (rest.find('\\') == std::string::npos) names.push_back(rest);
    }
    return names;
  }

  core::Result<std::vector<std::string>> value_names() const override {
    std::lock_guard lock(registry_.mutex_);
    std::vector<std::string> names;
    const auto key = registry_.keys_.find(where_);
    if (key == registry_.keys_.end()) return names;
    for (const auto& [name, value] : key->second) names.push_back(name);
    return names;
  }

  core::Status set(std::string_view name, const core::RegistryValue& value) override {
    if (!writable_) return denied();
    std::lock_guard lock(registry_.mutex_);
    if (registry_.failing_values_.count(name) != 0) return denied();
    ++registry_.writes_;
    registry_.add_key_locked(where_);
    registry_.keys_[where_][std::string(name)] = value;
    return {};
  }

  core::Status remove_value(std::string_view name) override {
    if (!writable_) return denied();
    std::lock_guard lock(registry_.mutex_);
    const auto key = registry_.keys_.find(where_);
    if (key == registry_.keys_.end()) return core::Error::missing("no such value");
    const auto found = key->second.find(name);
    if (found == key->second.end()) return core::Error::missing("no such value");
    key->second.erase(found);
    return {};
  }

 private:
  FakeRegistry& registry_;
  FakeRegistry::Where where_;
  bool writable_;
};

// The engine's reader over the fake's current-user keys.
class FakeUserMirror final : public core::RegistryMirror {
 public:
  explicit FakeUserMirror(const FakeRegistry& registry) : registry_(registry) {}
  core::Result<std::unique_ptr<core::RegistryKey>> open_user_key(std::string_view path) const override {
    core::Result<std::unique_ptr<RegKey>> key = registry_.open(Hive::kCurrentUser, path, RegistryView::kNone);
    if (!key) return key.take_error();
    std::unique_ptr<core::RegistryKey> out = std::make_unique<Key>(std::move(*key));
    return out;
  }

 private:
  class Key final : public core::RegistryKey {
   public:
    explicit Key(std::unique_ptr<RegKey> key) : key_(std::move(key)) {}
    std::optional<core::RegistryValue> value(std::string_view name) const override { return key_->value(name); }

   private:
    std::unique_ptr<RegKey> key_;
  };
  const FakeRegistry& registry_;
};

FakeRegistry::FakeRegistry() : user_mirror_(std::make_unique<FakeUserMirror>(*this)) {}
FakeRegistry::~FakeRegistry() = default;

FakeRegistry::Where FakeRegistry::where(Hive hive, std::string_view path, RegistryView view) {
  // The current user's keys are the same in every view.
  return {hive, hive == Hive::kLocalMachine && view == RegistryView::k32, std::string(path)};
}

void FakeRegistry::add_key_locked(const Where& key) {
  const std::string& path = std::get<2>(key);
  for (size_t end = path.find('\\'); end != std::string::npos; end = path.find('\\', end + 1)) {
    keys_.try_emplace(Where{std::get<0>(key), std::get<1>(key), path.substr(0, end)});
  }
  keys_.try_emplace(key);
}

core::Status FakeRegistry::check(const Where& key) const {
  if (refused_.count(key) != 0) return denied();
  if (std::get<2>(key).empty()) return core::Error::invalid("no key path");
  return {};
}

void FakeRegistry::add_key(Hive hive, const std::string& path, RegistryView view) {
  std::lock_guard lock(mutex_);
  add_key_locked(where(hive, path, view));
}

void FakeRegistry::put(Hive hive, const std::string& path, const std::string& name, core::RegistryValue value,
                       RegistryView view) {
  std::lock_guard lock(mutex_);
  const Where key = where(hive, path, view);
  add_key_locked(key);
  keys_[key][name] = std::move(value);
}

void FakeRegistry::put_text(Hive hive, const std::string& path, const std::string& name, std::string_view text,
                            RegistryView view) {
  put(hive, path, name, core::registry_sz(text), view);
}

void FakeRegistry::put_number(Hive hive, const std::string& path, const std::string& name, uint32_t number,
                              RegistryView view) {
  put(hive, path, name, registry_dword(number), view);
}

std::optional<core::RegistryValue> FakeRegistry::get(Hive hive, const std::string& path, const std::string& name,
                                                     RegistryView view) const {
  std::lock_guard lock(mutex_);
  const auto key = keys_.find(where(hive, path, view));
  if (key == keys_.end()) return std::nullopt;
  const auto found = key->second.find(name);
  if (found == key->second.end()) return std::nullopt;
  return found->second;
}

void FakeRegistry::fail_key(bool fail) {
  std::lock_guard lock(mutex_);
  fail_all_ = fail;
}

void FakeRegistry::refuse(Hive hive, const std::string& path) {
  std::lock_guard lock(mutex_);
  refused_.insert(where(hive, path, RegistryView::kNone));
  refused_.insert(where(hive, path, RegistryView::k32));
}

void FakeRegistry::fail_value(std::string name) {
  std::lock_guard lock(mutex_);
  failing_values_.insert(std::move(name));
}

const core::RegistryMirror& FakeRegistry::registry() const { return *user_mirror_; }

int FakeRegistry::writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

std::vector<FakeRegistry::Access> FakeRegistry::accesses() const {
  std::lock_guard lock(mutex_);
  return accesses_;
}

core::Result<std::unique_ptr<RegKey>> FakeRegistry::open_key(Hive hive, std::string_view path,
                                                         RegistryView view) const {
  std::lock_guard lock(mutex_);
  accesses_.push_back({hive, std::string(path), view});
  const Where key = where(hive, path, view);
  if (core::Status ok = check(key); !ok) return ok.error();
  if (keys_.count(key) == 0) return core::Error::missing("The system cannot find the file specified. (os error 2)");
  std::unique_ptr<RegKey> out = std::make_unique<FakeKey>(const_cast<FakeRegistry&>(*this), key, false);
  return out;
}

core::Result<std::unique_ptr<RegKey>> FakeRegistry::create_key(Hive hive, std::string_view path, RegistryView view) {
  std::lock_guard lock(mutex_);
  accesses_.push_back({hive, std::string(path), view});
  const Where key = where(hive, path, view);
  if (fail_all_) return denied();
  if (core::Status ok = check(key); !ok) return ok.error();
  add_key_locked(key);
  std::unique_ptr<RegKey> out = std::make_unique<FakeKey>(*this, key, true);
  return out;
}

core::Status FakeRegistry::delete_key(Hive hive, std::string_view path, RegistryView view) {
  std::lock_guard lock(mutex_);
  const Where key = where(hive, path, view);
  if (core::Status ok = check(key); !ok) return ok;
  if (keys_.erase(key) == 0) return core::Error::missing("The system cannot find the file specified. (os error 2)");
  const std::string prefix = std::get<2>(key) + "\\";
  for (auto it = keys_.begin(); it != keys_.end();) {
    const bool below = std::get<0>(it->first) == std::get<0>(key) && std::get<1>(it->first) == std::get<1>(key) &&
                       std::get<2>(it->first).starts_with(prefix);
    it = below ? keys_.erase(it) : std::next(it);
  }
  return {};
}

}  // namespace kiv::app
