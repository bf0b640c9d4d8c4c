/*
 * Checks number and text decoding, the file-backed registry and the fake one. The file-backed
 * tests run on real folders in a scratch directory, writing through keys from create and then
 * looking both at the files and at what open gives back. The fake's test also writes through the
 * Registry interface and reads the result with the engine's own reader, so both must see the same
 * data.
 */
#include "app/src/registry/registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/src/registry/file_backed_registry.h"
#include "app/src/testing/fake_registry.h"
#include "core/src/platform/file_registry.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using testing::FakeRegistry;

namespace fs = std::filesystem;
using ::testing::UnorderedElementsAre;

core::RegistryValue raw(uint32_t type, std::string bytes) { return {type, std::move(bytes)}; }

TEST(RegistryValues, NumbersAndTexts) {
  // The same four bytes read as 0x04030201 or 0x01020304 by type alone; three bytes, another type
  // and the text "4" are no numbers.
  const struct {
    core::RegistryValue value;
    std::optional<uint32_t> number;
  } numbers[] = {
      {raw(4, std::string("\x01\x02\x03\x04", 4)), 0x04030201},
      {raw(kRegDwordBigEndian, std::string("\x01\x02\x03\x04", 4)), 0x01020304},
      {raw(4, std::string("\x01\x02\x03", 3)), std::nullopt},
      {raw(11, std::string(8, '\0')), std::nullopt},
      {core::registry_sz("4"), std::nullopt},
  };
  for (const auto& c : numbers) EXPECT_EQ(registry_number(c.value), c.number) << c.value.type;
  // Every byte of this number has its top bit set, so a sign-extending decoder would fail here.
  EXPECT_EQ(registry_number(registry_dword(0xDEADBEEF)), 0xDEADBEEF);

  // Text types: NULs at the end go, a multi-string is joined by line feeds,
  // %VARIABLES% stay as written; other types are no text.
  EXPECT_EQ(core::registry_text(raw(7, std::string("a\0\0\0b\0\0\0\0\0", 10))), "a\nb");
  // Eight bytes are four UTF-16LE units: %, A, % and a closing NUL. The explicit length is needed
  // because a plain literal would stop at the first zero byte.
  EXPECT_EQ(core::registry_text(raw(2, std::string("%\0A\0%\0\0\0", 8))), "%A%");
  EXPECT_EQ(core::registry_text(raw(4, "abcd")), std::nullopt);
}

class FileBackedRegistryTest : public core::testing::ScratchFolder {
 protected:
  // Must stay above registry_, which is initialized from it.
  RegistryFolders folders_ = RegistryFolders::in(dir_);
  FileBackedRegistry registry_{folders_};
};

TEST_F(FileBackedRegistryTest, HivesAndViewsHaveTheirOwnRootsAndClassesAreTheClassesRoot) {
  // The last two rows probe the classes rule: letter case doesn't matter, but ClassesX is a
  // different component and stays under the machine root.
  const struct {
    Hive hive;
    const char* path;
    RegistryView view;
    fs::path file;
  } cases[] = {
      {Hive::kCurrentUser, "Software\\Kiv", RegistryView::k32, folders_.user / "Software/Kiv/v.value"},
      {Hive::kLocalMachine, "SOFTWARE\\Kiv", RegistryView::kNone, folders_.machine / "SOFTWARE/Kiv/v.value"},
      {Hive::kLocalMachine, "SOFTWARE\\Kiv", RegistryView::k64, folders_.machine / "SOFTWARE/Kiv/v.value"},
      {Hive::kLocalMachine, "SOFTWARE\\Kiv", RegistryView::k32, folders_.machine32 / "SOFTWARE/Kiv/v.value"},
      {Hive::kLocalMachine, "SOFTWARE\\Classes\\CLSID\\x", RegistryView::k64, folders_.classes / "CLSID/x/v.value"},
      {Hive::kLocalMachine, "Software\\CLASSES\\CLSID\\x", RegistryView::k32,
       folders_.classes32 / "CLSID/x/v.value"},
      {Hive::kLocalMachine, "SOFTWARE\\ClassesX\\y", RegistryView::k64, folders_.machine / "SOFTWARE/ClassesX/y/v.value"},
  };
  for (const auto& c : cases) {
    // Rows that expect the same file, as kNone and k64 do, would otherwise pass on what an earlier
    // row wrote.
    fs::remove_all(dir_);
    auto key = registry_.create(c.hive, c.path, c.view);
    ASSERT_TRUE(key.ok()) << c.path;
    ASSERT_TRUE((*key)->set("v", registry_dword(7)).ok()) << c.path;
    EXPECT_TRUE(fs::is_regular_file(c.file)) << c.file;
    EXPECT_EQ(read_registry_number(registry_, c.hive, c.path, "v", c.view), 7u) << c.path;
  }
  // Nothing is left of the path once the classes prefix is taken off, so place refuses it.
  EXPECT_FALSE(registry_.open(Hive::kLocalMachine, "SOFTWARE\\Classes").ok());
}

TEST_F(FileBackedRegistryTest, EnumeratesCreatesAndDeletes) {
  auto key = registry_.create(Hive::kCurrentUser, "Control Panel\\International\\User Profile\\bn-BD");
  ASSERT_TRUE(key.ok());
  ASSERT_TRUE((*key)->set("0845:{A}{B}", registry_dword(1)).ok());
  ASSERT_TRUE((*key)->set("", core::registry_sz("default")).ok());
  ASSERT_TRUE(registry_.create(Hive::kCurrentUser, "Control Panel\\International\\User Profile\\en-US").ok());
  // A temporary file that a writer left behind is no value.
  core::testing::write(folders_.user / "Control Panel/International/User Profile/bn-BD/x.value.1.2.tmp", "");

  auto profile = registry_.open(Hive::kCurrentUser, "Control Panel\\International\\User Profile");
  ASSERT_TRUE(profile.ok());
  EXPECT_THAT(*(*profile)->subkey_names(), UnorderedElementsAre("bn-BD", "en-US"));
  auto bangla = registry_.open(Hive::kCurrentUser, "Control Panel\\International\\User Profile\\bn-BD");
  ASSERT_TRUE(bangla.ok());
  EXPECT_THAT(*(*bangla)->value_names(), UnorderedElementsAre("0845:{A}{B}", ""));
  EXPECT_EQ(core::registry_text(*(*bangla)->value("")), "default");
  // A key opened for reading writes nothing.
  EXPECT_TRUE((*bangla)->set("x", registry_dword(1)).failed_with(core::ErrorCode::AccessDenied));

  // `bangla` was opened before this removal, yet its next listing lacks the name, since a FileKey
  // reads the folder anew each time.
  ASSERT_TRUE((*key)->remove_value("0845:{A}{B}").ok());
  EXPECT_TRUE((*key)->remove_value("0845:{A}{B}").failed_with(core::ErrorCode::Missing));
  EXPECT_THAT(*(*bangla)->value_names(), UnorderedElementsAre(""));

  // Removes the profile and language keys below it as well, while `key` and `bangla` are still in
  // scope; they hold paths, not open files.
  ASSERT_TRUE(registry_.remove_key(Hive::kCurrentUser, "Control Panel\\International").ok());
  EXPECT_TRUE(registry_.open(Hive::kCurrentUser, "Control Panel\\International").failed_with(core::ErrorCode::Missing));
  EXPECT_TRUE(registry_.remove_key(Hive::kCurrentUser, "Control Panel\\International").failed_with(core::ErrorCode::Missing));
}

TEST_F(FileBackedRegistryTest, TheUserRootIsTheEnginesAndBadPathsFail) {
  // Answers for XDG_CONFIG_HOME alone, so the roots must come from the scratch folder.
  const auto env = [this](std::string_view name) -> std::optional<std::string> {
    if (name == "XDG_CONFIG_HOME") return dir_.string();
    return std::nullopt;
  };
  const std::optional<RegistryFolders> folders = default_registry_folders(env);
  ASSERT_TRUE(folders);
  EXPECT_EQ(folders->user, core::default_registry_root(env));
  EXPECT_EQ(folders->classes, dir_ / "kiv/registry/HKCR");
  EXPECT_EQ(folders->machine, dir_ / "kiv/registry/HKLM");

  // Without folders, place fails before any path is looked at.
  FileBackedRegistry nowhere(std::nullopt);
  EXPECT_FALSE(nowhere.open(Hive::kLocalMachine, "SOFTWARE").ok());
  EXPECT_FALSE(nowhere.create(Hive::kCurrentUser, "Software").ok());
  // Two backslashes in a row make an empty component, which names no key.
  EXPECT_FALSE(registry_.create(Hive::kCurrentUser, "Software\\\\Kiv").ok());
  EXPECT_FALSE(registry_.open(Hive::kCurrentUser, "").ok());
}

TEST(FakeRegistry, ViewsRefusalsAndTheEnginesReader) {
  FakeRegistry registry;
  registry.put_text(Hive::kLocalMachine, "SOFTWARE\\A", "v", "64");
  registry.put_text(Hive::kLocalMachine, "SOFTWARE\\A", "v", "32", RegistryView::k32);
  EXPECT_EQ(read_registry_text(registry, Hive::kLocalMachine, "SOFTWARE\\A", "v", RegistryView::k64), "64");
  // With no view given, the fake answers as the 64-bit view does.
  EXPECT_EQ(read_registry_text(registry, Hive::kLocalMachine, "SOFTWARE\\A", "v"), "64");
  EXPECT_EQ(read_registry_text(registry, Hive::kLocalMachine, "SOFTWARE\\A", "v", RegistryView::k32), "32");
  // Nothing was put in SOFTWARE itself; it exists as the parent of A.
  EXPECT_TRUE(registry_key_exists(registry, Hive::kLocalMachine, "SOFTWARE"));

  registry.refuse(Hive::kLocalMachine, "SOFTWARE\\A");
  EXPECT_TRUE(registry.open(Hive::kLocalMachine, "SOFTWARE\\A").failed_with(core::ErrorCode::AccessDenied));

  auto key = registry.create(Hive::kCurrentUser, "Software\\Kiv");
  ASSERT_TRUE(key.ok());
  ASSERT_TRUE((*key)->set("f", registry_dword(1)).ok());
  auto read = registry.registry().open_user_key("Software\\Kiv");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ((*read)->value("f"), registry_dword(1));
  // Two put_text calls, a create and one set count as a single write.
  EXPECT_EQ(registry.writes(), 1);
}

}  // namespace
}  // namespace kiv::app
