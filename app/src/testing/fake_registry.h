// For tests: an in-memory Registry. The 64-bit view and the program's own
// view (no flag) are one store, as for a 64-bit program on 64-bit Windows;
// the 32-bit view is another. Keys are matched exactly. Every open and
// create is logged with its view, so a test can tell which view a probe
// asked for. Keys, or all writes, can be refused on request, and the
// current user's keys read back through the engine's own reader.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/src/registry/registry.h"

namespace kiv::app {

class FakeRegistry final : public Registry {
 public:
  FakeRegistry();
  ~FakeRegistry() override;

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
  void fail_key(bool fail);
  // This key (not its subkeys) refuses, with "Access is denied.".
  void refuse(Hive hive, const std::string& path);
  // Writes of a value of this name are refused.
  void fail_value(std::string name);

  // The current user's keys as the engine reads them.
  const core::RegistryMirror& registry() const;
  // How many values were written through keys.
  int writes() const;
  std::vector<Access> accesses() const;


 private:
  core::Result<std::unique_ptr<RegKey>> open_key(Hive hive, std::string_view path,
                                                 RegistryView view) const override;
  core::Result<std::unique_ptr<RegKey>> create_key(Hive hive, std::string_view path, RegistryView view) override;
  core::Status delete_key(Hive hive, std::string_view path, RegistryView view) override;

  friend class FakeKey;
  friend class FakeUserMirror;
  using Values = std::map<std::string, core::RegistryValue, std::less<>>;
  // (hive, 32-bit view, path)
  using Where = std::tuple<Hive, bool, std::string>;

  static Where where(Hive hive, std::string_view path, RegistryView view);
  void add_key_locked(const Where& key);
  core::Status check(const Where& key) const;

  mutable std::mutex mutex_;
  std::map<Where, Values> keys_;
  std::set<Where> refused_;
  std::set<std::string, std::less<>> failing_values_;
  bool fail_all_ = false;
  int writes_ = 0;
  mutable std::vector<Access> accesses_;
  std::unique_ptr<core::RegistryMirror> user_mirror_;
};

}  // namespace kiv::app
