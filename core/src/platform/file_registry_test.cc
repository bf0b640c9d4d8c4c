/*
 * Runs the file registry against a scratch folder: values written through write_registry_value are
 * read through a mirror on the same root, and the files themselves are checked against the layout.
 * Damaged files are written by hand, since the writer cannot produce them.
 */
#include "core/src/platform/file_registry.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/src/base/file_io.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::core {
namespace {

namespace fs = std::filesystem;

class FileRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::scratch_folder();
    // Only named here, not created, so the tests also cover a root that does not exist yet.
    root_ = dir_ / "HKCU";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  fs::path root_;
};

constexpr std::string_view kKey = "Software\\Quorlen\\Kiv\\Shared";

TEST_F(FileRegistryTest, WrittenValuesReadBack) {
  ASSERT_TRUE(write_registry_value(root_, kKey, "settings.json", registry_sz("{\"a\":1}")).ok());
  ASSERT_TRUE(write_registry_value(root_, kKey, "settings.json.stamp", registry_qword(1700000000123)).ok());
  ASSERT_TRUE(write_registry_value(root_, kKey, "settings.json", registry_sz("{}")).ok());  // replaced

  FileRegistryMirror mirror(root_);
  auto key = mirror.open_user_key(kKey);
  ASSERT_TRUE(key.ok()) << key.error().detail;
  // The second write of this name must win over the first.
  EXPECT_EQ(registry_text(*(*key)->value("settings.json")), "{}");
  EXPECT_EQ((*key)->value("settings.json.stamp"), registry_qword(1700000000123));
#ifndef _WIN32
  // Windows file names ignore case, as the registry's value names do.
  EXPECT_EQ((*key)->value("Settings.json"), std::nullopt);
#endif
  EXPECT_EQ((*key)->value("english-words.json"), std::nullopt);

  // The documented layout: one file per value, its type on the first line.
  const Result<std::string> file =
      read_text_file(root_ / "Software" / "Quorlen" / "Kiv" / "Shared" / "settings.json.value");
  // The text is stored as UTF-16 with a closing zero: two bytes for each brace and two for the
  // end, after 21 bytes of header line. The length of 27 is given because the literal holds zero
  // bytes.
  EXPECT_EQ(file.value_or(""), std::string("kiv-registry-value 1\n{\0}\0\0\0", 27));
  // Two names were written, one of them twice; a third entry would be a temporary file left
  // behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "Software" / "Quorlen" / "Kiv" / "Shared"),
                          fs::directory_iterator()),
            2);
}

TEST_F(FileRegistryTest, MissingKeysAndDamagedValues) {
  // Must come before the folders are created below, while the key is still missing.
  EXPECT_FALSE(FileRegistryMirror(root_).open_user_key(kKey).ok());
  EXPECT_FALSE(FileRegistryMirror(std::nullopt).open_user_key(kKey).ok());
  EXPECT_FALSE(FileRegistryMirror(root_).open_user_key("Software\\\\Kiv").ok());
  EXPECT_FALSE(write_registry_value(root_, "", "x", registry_qword(1)).ok());

  const fs::path folder = root_ / "Software" / "Quorlen" / "Kiv" / "Shared";
  fs::create_directories(folder);
  // In order: an empty file, no newline, a type that is not a number, no type at all, a type
  // beyond 32 bits, and a wrong header.
  for (const char* damaged : {"", "kiv-registry-value 1", "kiv-registry-value x\n", "kiv-registry-value \n",
                              "kiv-registry-value 99999999999\n", "other 1\nabc"}) {
    std::ofstream(folder / "v.value", std::ios::binary) << damaged;
    auto key = FileRegistryMirror(root_).open_user_key(kKey);
    // The key still opens, as damage in one file concerns only that value.
    ASSERT_TRUE(key.ok());
    EXPECT_EQ((*key)->value("v"), std::nullopt) << damaged;
  }
}

TEST_F(FileRegistryTest, NamesStayInsideTheirKey) {
  // In "../../escape" the first full stop is escaped for its place and both slashes for what they
  // are; the later full stops stay, giving "%2E.%2F..%2Fescape", a single file name.
  const struct {
    std::string_view key;
    std::string_view name;
    const char* file;
  } cases[] = {
      {"Software\\..", "x", "Software/%2E./x.value"},
      {"Software\\.hidden", "../../escape", "Software/%2Ehidden/%2E.%2F..%2Fescape.value"},
      {"Software/x", "", "Software%2Fx/.value"},
      {"Software", "a b_c-d.json", "Software/a b_c-d.json.value"},
      {"Software", "আ", "Software/%E0%A6%86.value"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(registry_value_path(root_, c.key, c.name), root_ / c.file) << c.file;
    const std::string file_name = (root_ / c.file).filename().string();
    // Six is the length of ".value"; for the empty value name nothing is left, which unescapes to
    // the empty name.
    EXPECT_EQ(unescape_registry_name(file_name.substr(0, file_name.size() - 6)), c.name) << c.file;
    ASSERT_TRUE(write_registry_value(root_, c.key, c.name, registry_qword(7)).ok()) << c.file;
    auto key = FileRegistryMirror(root_).open_user_key(c.key);
    ASSERT_TRUE(key.ok()) << c.file;
    EXPECT_EQ((*key)->value(c.name), registry_qword(7)) << c.file;
  }
  EXPECT_FALSE(fs::exists(dir_ / "escape.value"));
  // Names that escaping never gives (a temporary file, a stray folder).
  for (const char* stray : {"%4", "a%zz", "%41", ".x", "x?"}) {
    EXPECT_EQ(unescape_registry_name(stray), std::nullopt) << stray;
  }
}

}  // namespace
}  // namespace kiv::core
