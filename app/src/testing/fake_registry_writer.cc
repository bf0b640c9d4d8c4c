/*
 * Stores written values in an in-memory registry and refuses them on demand, so tests can reach
 * both outcomes. A created key holds only its path and a reference to the writer, so each write
 * comes back to the writer's own set(). That call checks the refused names, counts the write and
 * then stores it.
 */
#include "app/src/testing/fake_registry_writer.h"

namespace kiv::app {

class FakeWritableKey final : public WritableKey {
 public:
  // The key borrows the writer, so the writer must outlive it.
  FakeWritableKey(FakeRegistryWriter& writer, std::string path) : writer_(writer), path_(std::move(path)) {}
  core::Status set(std::string_view name, const core::RegistryValue& value) override {
    return writer_.set(path_, name, value);
  }

 private:
  FakeRegistryWriter& writer_;
  std::string path_;
};

core::Result<std::unique_ptr<WritableKey>> FakeRegistryWriter::create_user_key(std::string_view path) {
  // Checked before the key is created, so a refusal leaves the registry unchanged; keys handed out
  // earlier can still write.
  if (fail_key_) return core::Error::access_denied("Access is denied. (os error 5)");
  registry_.create_key(std::string(path));
  std::unique_ptr<WritableKey> key = std::make_unique<FakeWritableKey>(*this, std::string(path));
  return key;
}

void FakeRegistryWriter::fail_value(std::string name) {
  std::lock_guard lock(mutex_);
  failing_values_.insert(std::move(name));
}

int FakeRegistryWriter::writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

core::Status FakeRegistryWriter::set(const std::string& path, std::string_view name,
                                     const core::RegistryValue& value) {
  {
    std::lock_guard lock(mutex_);
    // A refused write is neither counted nor stored.
    if (failing_values_.count(name) != 0) return core::Error::access_denied("Access is denied. (os error 5)");
    ++writes_;
  }
  registry_.set(path, std::string(name), value);
  return {};
}

}  // namespace kiv::app
