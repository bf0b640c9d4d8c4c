// Against the registry of the system it runs on (wine's, in the Windows
// build's tests), below a key of its own in HKEY_CURRENT_USER.
#include "core/src/platform/win32/key_handle.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kiv::core::win32 {
namespace {

class KeyHandleTest : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so no test key stays behind. The status is dropped because
  // a test may already have deleted the key.
  void TearDown() override { (void)KeyHandle::delete_tree(HKEY_CURRENT_USER, root_); }
  // The process id keeps test runs that overlap from sharing a key.
  const std::string root_ = "Software\\KivKeyHandleTest-" + std::to_string(::GetCurrentProcessId());
};

TEST_F(KeyHandleTest, ValuesAreWrittenReadListedAndRemoved) {
  KeyHandle key;
  // The parent root_ does not exist yet, so this also covers creating missing parents, and a key
  // name outside ASCII.
  ASSERT_EQ(KeyHandle::create(HKEY_CURRENT_USER, root_ + "\\বাংলা", KEY_READ | KEY_WRITE, key), ERROR_SUCCESS);
  EXPECT_EQ(key.set("Name", registry_sz("আমি")), ERROR_SUCCESS);
  EXPECT_EQ(key.set(std::nullopt, registry_sz("default")), ERROR_SUCCESS);
  const RegistryValue big{static_cast<uint32_t>(RegistryType::Binary), std::string(100000, '\x7f')};
  EXPECT_EQ(key.set("Big", big), ERROR_SUCCESS);

  EXPECT_EQ(key.value("Name"), registry_sz("আমি"));
  EXPECT_EQ(key.value(""), registry_sz("default"));
  EXPECT_EQ(key.value("Big"), big);
  EXPECT_EQ(key.value("Missing"), std::nullopt);
  std::vector<std::string> names;
  ASSERT_EQ(key.value_names(names), ERROR_SUCCESS);
  // The system promises no order for the names it lists. The default value appears under the empty
  // name, which sorts first.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"", "Big", "Name"}));

  EXPECT_EQ(key.remove_value("Name"), ERROR_SUCCESS);
  EXPECT_EQ(key.value("Name"), std::nullopt);
  EXPECT_NE(key.remove_value("Name"), ERROR_SUCCESS);
}

TEST_F(KeyHandleTest, KeysAreListedClearedAndDeleted) {
  KeyHandle parent;
  ASSERT_EQ(KeyHandle::create(HKEY_CURRENT_USER, root_, KEY_READ | KEY_WRITE, parent), ERROR_SUCCESS);
  // Creating "one\deeper" creates "one" as well, but the listing below must name direct children
  // only.
  for (const char* child : {"one\\deeper", "two"}) {
    KeyHandle made;
    ASSERT_EQ(KeyHandle::create(HKEY_CURRENT_USER, root_ + "\\" + child, KEY_WRITE, made), ERROR_SUCCESS);
  }
  std::vector<std::string> names;
  ASSERT_EQ(parent.subkey_names(names), ERROR_SUCCESS);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"one", "two"}));

  KeyHandle writable;
  // KEY_READ and KEY_WRITE do not include DELETE, which clear() needs, so the parent handle would
  // not do.
  ASSERT_EQ(KeyHandle::open(HKEY_CURRENT_USER, root_, DELETE | KEY_READ | KEY_WRITE, writable), ERROR_SUCCESS);
  EXPECT_EQ(writable.clear(), ERROR_SUCCESS);
  ASSERT_EQ(parent.subkey_names(names), ERROR_SUCCESS);
  EXPECT_TRUE(names.empty());

  // This works only because clear() has removed the subkeys.
  EXPECT_EQ(KeyHandle::delete_key(HKEY_CURRENT_USER, root_, 0), ERROR_SUCCESS);
  KeyHandle gone;
  EXPECT_EQ(KeyHandle::open(HKEY_CURRENT_USER, root_, KEY_READ, gone), ERROR_FILE_NOT_FOUND);
  // A failed open leaves the handle as it was, here still null.
  EXPECT_EQ(gone.get(), nullptr);
}

}  // namespace
}  // namespace kiv::core::win32
