/*
 * Keeps a registry in one flat map from a root and a full path to the values there. The tree
 * exists just in the paths: parents are added as entries of their own, and subkeys are found by
 * prefix. Fixture calls change the map past the refusals, while opening, creating and deleting a
 * key consult them first. A key opened for the engine holds no values but looks them up in the
 * same map on each read.
 */
#include "core/src/testing/fake_registry.h"

namespace kiv::core::testing {

namespace {

Error missing_key() { return Error::missing("The system cannot find the file specified. (os error 2)"); }

// The current user's key as the engine reads it: each value as it is when
// read, as a registry key reads.
class UserKey final : public RegistryKey {
 public:
  // Borrows the registry, which must outlive the key.
  UserKey(const FakeRegistry& registry, std::string path) : registry_(registry), path_(std::move(path)) {}
  std::optional<RegistryValue> value(std::string_view name) const override {
    // The lookup takes the registry's lock anew, so a later change shows through a key already
    // open, and a key deleted meanwhile reads as having no values.
    return registry_.get(FakeRegistry::Root::kUser, path_, std::string(name));
  }

 private:
  const FakeRegistry& registry_;
  std::string path_;
};

}  // namespace

Error FakeRegistry::denied() { return Error::access_denied("Access is denied. (os error 5)"); }

// The caller holds mutex_, which is not recursive: locking here again would deadlock. For "A\B\C"
// the loop adds "A" and "A\B", and the last line the key itself. Keys already there keep their
// values.
void FakeRegistry::add_key_locked(Root root, const std::string& path) {
  for (size_t end = path.find('\\'); end != std::string::npos; end = path.find('\\', end + 1)) {
    keys_.try_emplace(Where{root, path.substr(0, end)});
  }
  keys_.try_emplace(Where{root, path});
}

// Called with mutex_ held. It does not tell whether the key exists; callers look that up
// afterwards.
Status FakeRegistry::check(const Where& key) const {
  if (refused_.count(key) != 0) return denied();
  if (key.second.empty()) return Error::invalid("no key path");
  return {};
}

void FakeRegistry::add_key(Root root, const std::string& path) {
  std::lock_guard lock(mutex_);
  add_key_locked(root, path);
}

void FakeRegistry::put(Root root, const std::string& path, const std::string& name, RegistryValue value) {
  std::lock_guard lock(mutex_);
  add_key_locked(root, path);
  keys_[Where{root, path}][name] = std::move(value);
}

std::optional<RegistryValue> FakeRegistry::get(Root root, const std::string& path, const std::string& name) const {
  std::lock_guard lock(mutex_);
  const auto key = keys_.find(Where{root, path});
  if (key == keys_.end()) return std::nullopt;
  const auto found = key->second.find(name);
  if (found == key->second.end()) return std::nullopt;
  return found->second;
}

void FakeRegistry::set(const std::string& path, const std::string& name, RegistryValue value) {
  put(Root::kUser, path, name, std::move(value));
}

void FakeRegistry::remove(const std::string& path, const std::string& name) {
  std::lock_guard lock(mutex_);
  const auto key = keys_.find(Where{Root::kUser, path});
  // The key stays even when its last value goes.
  if (key != keys_.end()) key->second.erase(name);
}

void FakeRegistry::fail_key(bool fail) {
  std::lock_guard lock(mutex_);
  fail_all_ = fail;
}

void FakeRegistry::refuse(Root root, const std::string& path) {
  std::lock_guard lock(mutex_);
  refused_.insert(Where{root, path});
}

void FakeRegistry::fail_value(std::string name) {
  std::lock_guard lock(mutex_);
  failing_values_.insert(std::move(name));
}

Status FakeRegistry::open_key(Root root, std::string_view path) const {
  std::lock_guard lock(mutex_);
  const Where key{root, std::string(path)};
  if (Status ok = check(key); !ok) return ok;
  if (keys_.count(key) == 0) return missing_key();
  return {};
}

Status FakeRegistry::create_key(Root root, std::string_view path) {
  std::lock_guard lock(mutex_);
  const Where key{root, std::string(path)};
  // Comes before the other checks, so while the flag is set even a key that already exists answers
  // with the refusal.
  if (fail_all_) return denied();
  if (Status ok = check(key); !ok) return ok;
  add_key_locked(root, key.second);
  return {};
}

Status FakeRegistry::delete_key(Root root, std::string_view path) {
  std::lock_guard lock(mutex_);
  const Where key{root, std::string(path)};
  if (Status ok = check(key); !ok) return ok;
  if (keys_.erase(key) == 0) return missing_key();
  // The closing backslash keeps siblings out: deleting "A\B" takes "A\B\C" along but leaves
  // "A\BC".
  const std::string prefix = key.second + "\\";
  for (auto it = keys_.begin(); it != keys_.end();) {
    const bool below = it->first.first == root && it->first.second.starts_with(prefix);
    // Erasing invalidates the iterator, so the next one comes from erase itself.
    it = below ? keys_.erase(it) : std::next(it);
  }
  return {};
}

Status FakeRegistry::set_value(Root root, std::string_view path, std::string_view name, const RegistryValue& value) {
  std::lock_guard lock(mutex_);
  if (failing_values_.count(name) != 0) return denied();
  // Counted after the refusal above, so a refused write leaves the count as it was.
  ++writes_;
  const std::string key(path);
  add_key_locked(root, key);
  keys_[Where{root, key}][std::string(name)] = value;
  return {};
}

Status FakeRegistry::remove_value(Root root, std::string_view path, std::string_view name) {
  std::lock_guard lock(mutex_);
  const auto key = keys_.find(Where{root, std::string(path)});
  if (key == keys_.end()) return Error::missing("no such value");
  const auto found = key->second.find(name);
  if (found == key->second.end()) return Error::missing("no such value");
  key->second.erase(found);
  return {};
}

std::vector<std::string> FakeRegistry::subkey_names(Root root, std::string_view path) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const auto& [other, values] : keys_) {
    const std::string& child = other.second;
    // The length test comes first so that the index below stays in range and the rest is not
    // empty. For "A\B", the key "A\BC" fails here, "A\B\C" gives "C", and "A\B\C\D" leaves "C\D",
    // which the search for a backslash drops.
    if (other.first != root || child.size() <= path.size() + 1 || !child.starts_with(path) ||
        child[path.size()] != '\\') {
      continue;
    }
    const std::string rest = child.substr(path.size() + 1);
    if (rest.find('\\') == std::string::npos) names.push_back(rest);
  }
  return names;
}

std::vector<std::string> FakeRegistry::value_names(Root root, std::string_view path) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  const auto key = keys_.find(Where{root, std::string(path)});
  if (key == keys_.end()) return names;
  for (const auto& [name, value] : key->second) names.push_back(name);
  return names;
}

int FakeRegistry::writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

Result<std::unique_ptr<RegistryKey>> FakeRegistry::open_user_key(std::string_view path) const {
  // Counted before the key is looked up, so failed opens count too. The mutex is not held here,
  // hence the atomic counter.
  ++opens_;
  if (Status ok = open_key(Root::kUser, path); !ok) return ok.error();
  return std::unique_ptr<RegistryKey>(std::make_unique<UserKey>(*this, std::string(path)));
}

}  // namespace kiv::core::testing
