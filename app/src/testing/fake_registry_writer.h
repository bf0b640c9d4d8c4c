// For tests: a registry writer over the engine's in-memory registry
// (core::FakeRegistryMirror), so what the program writes reads back through
// the engine's reader. A key or a value name can be made to fail.
#pragma once

#include <mutex>
#include <set>
#include <string>

#include "app/src/state/registry_writer.h"
#include "core/src/testing/fake_registry.h"

namespace kiv::app {

class FakeRegistryWriter final : public RegistryWriter {
 public:
  core::Result<std::unique_ptr<WritableKey>> create_user_key(std::string_view path) override;

  void fail_key(bool fail) { fail_key_ = fail; }
  void fail_value(std::string name);

  const core::FakeRegistryMirror& registry() const { return registry_; }
  // How many values were written.
  int writes() const;

 private:
  friend class FakeWritableKey;
  core::Status set(const std::string& path, std::string_view name, const core::RegistryValue& value);

  core::FakeRegistryMirror registry_;
  mutable std::mutex mutex_;
  std::set<std::string, std::less<>> failing_values_;
  bool fail_key_ = false;
  int writes_ = 0;
};

}  // namespace kiv::app
