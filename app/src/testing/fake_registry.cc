/*
 * Puts the program's registry interface over core's fake registry store. A hive and view are
 * turned into one of the store's roots, and keys are thin handles that pass root and path back to
 * the store with each call. Opening and creating keys is recorded as an access; the helpers tests
 * use to fill or inspect the store go straight to it and leave no record.
 */
#include "app/src/testing/fake_registry.h"

namespace kiv::app::testing {

namespace {

using Store = core::testing::FakeRegistry;

// The view matters only for the machine hive: current user with k32 still gives kUser, while the
// machine hive with k32 gives kMachine32 and with another view kMachine.
Store::Root root_of(Hive hive, RegistryView view) {
  if (hive == Hive::kCurrentUser) return Store::Root::kUser;
  return view == RegistryView::k32 ? Store::Root::kMachine32 : Store::Root::kMachine;
}

// A key of the store; only one from create() writes.
class FakeKey final : public RegKey {
 public:
  // Holds a reference to the store, so a key must not outlive the registry that gave it out.
  FakeKey(Store& store, Store::Root root, std::string path, bool writable)
      : store_(store), root_(root), path_(std::move(path)), writable_(writable) {}

  std::optional<core::RegistryValue> value(std::string_view name) const override {
    // Looked up at each call and not cached, so an open key sees values written after it was
    // opened.
    return store_.get(root_, path_, std::string(name));
  }
  core::Result<std::vector<std::string>> subkey_names() const override { return store_.subkey_names(root_, path_); }
  core::Result<std::vector<std::string>> value_names() const override { return store_.value_names(root_, path_); }
  core::Status set(std::string_view name, const core::RegistryValue& value) override {
    // Refused before the store is asked, so a write through a read-only key fails even where the
    // store would accept it.
    if (!writable_) return Store::denied();
    return store_.set_value(root_, path_, name, value);
  }
  core::Status remove_value(std::string_view name) override {
    if (!writable_) return Store::denied();
    return store_.remove_value(root_, path_, name);
  }

 private:
  Store& store_;
  Store::Root root_;
  std::string path_;
  bool writable_;
};

}  // namespace

void FakeRegistry::add_key(Hive hive, const std::string& path, RegistryView view) {
  store_.add_key(root_of(hive, view), path);
}

void FakeRegistry::put(Hive hive, const std::string& path, const std::string& name, core::RegistryValue value,
                       RegistryView view) {
  store_.put(root_of(hive, view), path, name, std::move(value));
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
  return store_.get(root_of(hive, view), path, name);
}

void FakeRegistry::refuse(Hive hive, const std::string& path) {
  // Both views are refused, so a machine key cannot be reached through the other one. For current
  // user the two calls name the same root.
  store_.refuse(root_of(hive, RegistryView::kNone), path);
  store_.refuse(root_of(hive, RegistryView::k32), path);
}

std::vector<FakeRegistry::Access> FakeRegistry::accesses() const {
  std::lock_guard lock(mutex_);
  return accesses_;
}

void FakeRegistry::log(Hive hive, std::string_view path, RegistryView view) const {
  // Appending happens from const methods such as open_key(), under the same mutex that accesses()
  // copies the list with.
  std::lock_guard lock(mutex_);
  accesses_.push_back({hive, std::string(path), view});
}

core::Result<std::unique_ptr<RegKey>> FakeRegistry::open_key(Hive hive, std::string_view path,
                                                             RegistryView view) const {
  // Logged before the store answers, so attempts on refused or absent keys are listed as well.
  // Later reads through the key are not.
  log(hive, path, view);
  const Store::Root root = root_of(hive, view);
  if (core::Status ok = store_.open_key(root, path); !ok) return ok.error();
  // Keys opened for reading refuse writes, so the store is never changed
  // through this const path.
  std::unique_ptr<RegKey> out =
      std::make_unique<FakeKey>(const_cast<Store&>(store_), root, std::string(path), false);
  return out;
}

core::Result<std::unique_ptr<RegKey>> FakeRegistry::create_key(Hive hive, std::string_view path, RegistryView view) {
  log(hive, path, view);
  const Store::Root root = root_of(hive, view);
  // An error from the store is passed on unchanged, and no key is made.
  if (core::Status ok = store_.create_key(root, path); !ok) return ok.error();
  std::unique_ptr<RegKey> out = std::make_unique<FakeKey>(store_, root, std::string(path), true);
  return out;
}

core::Status FakeRegistry::delete_key(Hive hive, std::string_view path, RegistryView view) {
  // Unlike opening and creating, a deletion is not added to the access list, so tests must check
  // the store for its effect.
  return store_.delete_key(root_of(hive, view), path);
}

}  // namespace kiv::app::testing
