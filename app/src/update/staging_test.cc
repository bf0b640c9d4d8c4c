/*
 * Checks the staging functions from the pure ones up: path comparison, file names and the JSON
 * text need no files, while the staged update and digest tests work in a scratch folder. The
 * staged update test goes on in one folder, where later steps replace ready.json but leave earlier
 * installers lying, so the order of its steps matters.
 */
#include "app/src/update/staging.h"

#include <gtest/gtest.h>

#include "app/src/online/digest.h"
#include "app/src/online/named_lock.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;
using core::testing::read;
using core::testing::write;

TEST(SamePath, ComponentByComponent) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // Extra separators and "." are forgiven, and a trailing separator adds only an empty part, which
  // is dropped. Letter case counts, and ".." is not resolved even where it would lead to the same
  // file.
  const Case cases[] = {
      {"/u/Updates/k.exe", "/u/Updates/k.exe", true},
      {"/u/Updates/k.exe", "/u//Updates/./k.exe", true},
      {"/u/Updates/k.exe", "\\u\\Updates\\k.exe", true},
      {"C:\\u\\Updates\\k.exe", "C:/u/Updates/k.exe", true},
      {"/u/Updates/k.exe", "/u/Updates/k.exe/", true},
      {"/u/Updates/k.exe", "u/Updates/k.exe", false},
      {"/u/Updates/k.exe", "/u/Updates/K.exe", false},
      {"/u/Updates/k.exe", "/u/Updates/../Updates/k.exe", false},
      {"/u/Updates/k.exe", "/u/Updates/other/k.exe", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    EXPECT_EQ(same_path(c.a, c.b), c.same);
  }
}

TEST(UpdatesFolder, FromWinsOverTheDataFolder) {
  EXPECT_EQ(updates_folder("/d/Kiv", std::nullopt), fs::path("/d/Kiv/Updates"));
  // The folder after "--from" is taken as it stands, with no "Updates" added.
  EXPECT_EQ(updates_folder("/d/Kiv", "/elsewhere/U"), fs::path("/elsewhere/U"));
  EXPECT_EQ(installer_path("/u", "0.2.0"), fs::path("/u/Kiv-Keyboard-Setup-0.2.0.exe"));
  EXPECT_EQ(partial_path("/u", "0.2.0"), fs::path("/u/Kiv-Keyboard-Setup-0.2.0.part"));
}

TEST(ReadyRecord, WrittenCompactAndReadByItsRules) {
  // Absent notes are written as null and not left out; the reader takes both forms.
  EXPECT_EQ(ready_json({"0.2.0", std::nullopt, "/u/k.exe"}),
            R"({"version":"0.2.0","notes":null,"installer":"/u/k.exe"})");
  EXPECT_EQ(ready_json({"0.2.0", "n\"", "/u/k.exe"}),
            R"({"version":"0.2.0","notes":"n\"","installer":"/u/k.exe"})");
  struct Case {
    const char* text;
    bool reads;
  };
  // Members may come in any order, and an array gives the values in field order. The refused texts
  // lack the installer, give it twice, give notes a number, go on after the value, or break off.
  const Case cases[] = {
      {R"({"version":"0.2.0","installer":"/k"})", true},
      {R"({"installer":"/k","x":1,"version":"0.2.0","notes":null})", true},
      {"[\"0.2.0\",\"n\",\"/k\"]\n", true},
      {R"({"version":"0.2.0"})", false},
      {R"({"version":"0.2.0","installer":"/k","installer":"/k"})", false},
      {R"({"version":"0.2.0","installer":"/k","notes":5})", false},
      {R"({"version":"0.2.0","installer":"/k"} {})", false},
      {R"({"version":"0.2.0","installer":"/k")", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_ready(c.text).ok(), c.reads);
  }
}

class StagedUpdateTest : public core::testing::ScratchFolder {
 protected:
  void SetUp() override {
    // The base SetUp comes first, as folder_ is built on its dir_.
    ScratchFolder::SetUp();
    folder_ = dir_ / "Updates";
  }

  // ready.json naming `installer`, and an installer file there.
  void stage(const std::string& version, const fs::path& installer, bool make_file = true) {
    // The content does not matter here: staged_update looks at the file's place and kind, not
    // inside it.
    if (make_file) write(installer, "MZ installer");
    ASSERT_TRUE(write_ready(folder_, {version, "notes", path_text(installer)}));
  }

  fs::path folder_;
};

TEST_F(StagedUpdateTest, AcceptsOnlyANewerVersionInItsOwnPlace) {
  EXPECT_FALSE(staged_update(folder_));  // no ready.json

  stage("0.2.0", installer_path(folder_, "0.2.0"));
  const std::optional<Ready> ready = staged_update(folder_);
  ASSERT_TRUE(ready);
  EXPECT_EQ(*ready, (Ready{"0.2.0", "notes", path_text(installer_path(folder_, "0.2.0"))}));

  // The same place spelt with extra separators still counts.
  ASSERT_TRUE(write_ready(folder_, {"0.2.0", std::nullopt, path_text(folder_) + "//./Kiv-Keyboard-Setup-0.2.0.exe"}));
  EXPECT_TRUE(staged_update(folder_));

  stage("0.1.9", installer_path(folder_, "0.1.9"));  // this program's own version
  EXPECT_FALSE(staged_update(folder_));
  stage("0.1.8", installer_path(folder_, "0.1.8"));
  EXPECT_FALSE(staged_update(folder_));
  // The file exists and its name fits the version, but it lies outside the updates folder.
  stage("0.2.0", dir_ / "elsewhere" / "Kiv-Keyboard-Setup-0.2.0.exe");
  EXPECT_FALSE(staged_update(folder_));
  // The folder is right, but the name carries 0.3.0 while the record says 0.2.0, so the expected
  // path differs.
  stage("0.2.0", folder_ / "Kiv-Keyboard-Setup-0.3.0.exe");
  EXPECT_FALSE(staged_update(folder_));
  // No earlier step staged 0.4.0, so no leftover installer can stand in for the missing one.
  stage("0.4.0", installer_path(folder_, "0.4.0"), false);  // no installer
  EXPECT_FALSE(staged_update(folder_));
  // The record from the step above still names this path; something now exists there, but it is
  // not a regular file.
  fs::create_directories(installer_path(folder_, "0.4.0"));  // a folder in its place
  EXPECT_FALSE(staged_update(folder_));

  write(folder_ / kReadyFile, "{\"version\":\"0.2.0\"");
  EXPECT_FALSE(staged_update(folder_));
}

TEST_F(StagedUpdateTest, FileDigestAcrossBlocks) {
  std::string bytes;
  // These 196625 bytes make three full blocks and a short one of 17, so the digest must carry over
  // from block to block.
  for (int i = 0; i < 3 * 65536 + 17; ++i) bytes.push_back(static_cast<char>(i * 7));
  write(dir_ / "f.bin", bytes);
  EXPECT_EQ(file_sha256(dir_ / "f.bin"), sha256_hex(bytes));
  write(dir_ / "empty", "");
  // An empty file still has a digest, unlike a missing file or a folder, which give nothing.
  EXPECT_EQ(file_sha256(dir_ / "empty"), sha256_hex(""));
  EXPECT_FALSE(file_sha256(dir_ / "missing"));
  EXPECT_FALSE(file_sha256(dir_));
  // A file that opens but cannot be read (reading it at offset 0 fails).
  EXPECT_FALSE(file_sha256("/proc/self/mem"));
}

}  // namespace
}  // namespace kiv::app
