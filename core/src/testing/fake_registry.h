// The one in-memory registry of the tests: the current user's keys (the
// same in every view) and the machine's in its 64-bit view (which is also
// a 64-bit program's own) and its 32-bit view. Keys are matched exactly;
// creating a key or putting a value creates its parents. Keys, or all key
// creation, or writes of a value name can be refused on request.
//
// It is the engine's RegistryMirror over the current user's keys, counting
// the opens so that a test can tell the registry was not consulted; the
// companion's Registry over the same store, with its hives and views, is
// app/src/testing/fake_registry.h. Thread-safe.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/src/platform/registry_mirror.h"

namespace kiv::core::testing {

class FakeRegistry final : public RegistryMirror {
 public:
  enum class Root { kUser, kMachine, kMachine32 };

  // What every refusal answers.
  static Error denied();

  // Fixtures: no refusal applies.
  void add_key(Root root, const std::string& path);
  void put(Root root, const std::string& path, const std::string& name, RegistryValue value);
  std::optional<RegistryValue> get(Root root, const std::string& path, const std::string& name) const;
  // The same on the current user's keys, as the engine's tests write them.
  void set(const std::string& path, const std::string& name, RegistryValue value);
  void remove(const std::string& path, const std::string& name);

  // Every key refuses to be created (opened for writing); reads go on.
  void fail_key(bool fail);
  // This key (not its subkeys) refuses every access.
  void refuse(Root root, const std::string& path);
  // Writes of a value of this name are refused.
  void fail_value(std::string name);

  // What a registry does, the refusals applied.
  Status open_key(Root root, std::string_view path) const;
  Status create_key(Root root, std::string_view path);
  // The key and every key below it.
  Status delete_key(Root root, std::string_view path);
  Status set_value(Root root, std::string_view path, std::string_view name, const RegistryValue& value);
  Status remove_value(Root root, std::string_view path, std::string_view name);
  std::vector<std::string> subkey_names(Root root, std::string_view path) const;
  std::vector<std::string> value_names(Root root, std::string_view path) const;
  // How many values were set through set_value.
  int writes() const;

  Result<std::unique_ptr<RegistryKey>> open_user_key(std::string_view path) const override;
  int opens() const { return opens_; }

 private:
  using Where = std::pair<Root, std::string>;
  using Values = std::map<std::string, RegistryValue, std::less<>>;

  void add_key_locked(Root root, const std::string& path);
  Status check(const Where& key) const;

  mutable std::mutex mutex_;
  std::map<Where, Values> keys_;
  std::set<Where> refused_;
  std::set<std::string, std::less<>> failing_values_;
  bool fail_all_ = false;
  int writes_ = 0;
  mutable std::atomic<int> opens_{0};
};

}  // namespace kiv::core::testing
