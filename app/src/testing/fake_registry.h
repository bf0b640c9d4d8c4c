// For tests: the companion's Registry over the one fake registry of the
// tests (core/src/testing/fake_registry.h), which holds the keys and
// applies the refusals. The 64-bit view and the program's own view (no
// flag) are one store, as for a 64-bit program on 64-bit Windows; the
// 32-bit view is another; the current user's keys are the same in every
// view. Every open and create is logged with the view asked for, so a test
// can tell which view a probe used. Thread-safe.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "app/src/registry/registry.h"
#include "core/src/testing/fake_registry.h"

namespace kiv::app::testing {

class FakeRegistry final : public Registry {
 public:
  struct Access {
    Hive hive;
    std::string path;
    RegistryView view;
    bool operator==(const Access&) const = default;
  };

  // Fixtures: creates the key and its parents; sets one value.
  void add_key(Hive hive, const std::string& path, RegistryView view = RegistryView::kNone);
  void put(Hive hive, const std::string& path, const std::string& name, core::RegistryValue value,
           RegistryView view = RegistryView::kNone);
  void put_text(Hive hive, const std::string& path, const std::string& name, std::string_view text,
                RegistryView view = RegistryView::kNone);
  void put_number(Hive hive, const std::string& path, const std::string& name, uint32_t number,
                  RegistryView view = RegistryView::kNone);
  std::optional<core::RegistryValue> get(Hive hive, const std::string& path, const std::string& name,
                                         RegistryView view = RegistryView::kNone) const;

  // Every key refuses to be created (opened for writing); reads go on.
  void fail_key(bool fail) { store_.fail_key(fail); }
  // This key (not its subkeys) refuses, in every view, with "Access is
  // denied.".
  void refuse(Hive hive, const std::string& path);
  // Writes of a value of this name are refused.
  void fail_value(std::string name) { store_.fail_value(std::move(name)); }

  // The current user's keys as the engine reads them.
  const core::RegistryMirror& registry() const { return store_; }
  // How many values were written through keys.
  int writes() const { return store_.writes(); }
  std::vector<Access> accesses() const;

 private:
  core::Result<std::unique_ptr<RegKey>> open_key(Hive hive, std::string_view path,
                                                 RegistryView view) const override;
  core::Result<std::unique_ptr<RegKey>> create_key(Hive hive, std::string_view path, RegistryView view) override;
  core::Status delete_key(Hive hive, std::string_view path, RegistryView view) override;

  void log(Hive hive, std::string_view path, RegistryView view) const;

  core::testing::FakeRegistry store_;
  mutable std::mutex mutex_;
  mutable std::vector<Access> accesses_;
};

}  // namespace kiv::app::testing
