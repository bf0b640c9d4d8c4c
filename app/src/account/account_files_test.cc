/*
 * Runs the account file functions on a real scratch folder and checks the exact bytes, the
 * owner-only modes and which contents count as signed in. Expected texts are spelled out in full,
 * so a change in key order, indentation or number format fails here.
 */
#include "app/src/account/account_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/src/base/file_io.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;

// The owner-only modes are asserted on Linux; Windows' files are private
// by their access list, which these tests do not read.
#ifndef _WIN32
unsigned mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // st_mode also holds the file type; the mask leaves the permission bits, so a regular file's
  // 0100600 compares as 0600.
  return st.st_mode & 0777;
}
#endif

std::string read(const fs::path& path) { return core::read_text_file(path).value(); }
// Goes round save_account to plant contents and modes it would not produce; binary mode keeps line
// ends as given.
void write(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// The avatar's keys are out of order and 2.50 has a spare zero, so the expected texts show what
// storing does to them: sorted keys and 2.5.
Profile rahim() {
  Profile p{"Rahim", "rahim@example.com", "https://example.com/r.png", {}};
  p.avatar = core::json::read_text<core::json::Value>(R"({"z":1,"m":{"y":true,"b":null},"a":[2.50,"x"]})").value();
  return p;
}

TEST(AccountFilesTest, SavedPrivatelyTokenFirstThenTheTwoSpaceProfile) {
  // Neither "made" nor "Kiv" exists yet, so the save has to create two levels; both modes are
  // checked below.
  const fs::path dir = core::testing::scratch_folder() / "made" / "Kiv";
  // The inner space and the line end must reach the disk untouched; trimming belongs to
  // read_account_token.
  save_account(dir, std::string("tok en\n"), rahim());
  EXPECT_EQ(read(dir / "account-token"), "tok en\n");
  EXPECT_EQ(read(dir / "account.json"),
            "{\n"
            "  \"name\": \"Rahim\",\n"
            "  \"email\": \"rahim@example.com\",\n"
            "  \"image\": \"https://example.com/r.png\",\n"
            "  \"avatar\": {\n"
            "    \"a\": [\n"
            "      2.5,\n"
            "      \"x\"\n"
            "    ],\n"
            "    \"m\": {\n"
            "      \"b\": null,\n"
            "      \"y\": true\n"
            "    },\n"
            "    \"z\": 1\n"
            "  }\n"
            "}");
#ifndef _WIN32
  EXPECT_EQ(mode_of(dir / "account-token"), 0600u);
  EXPECT_EQ(mode_of(dir / "account.json"), 0600u);
  EXPECT_EQ(mode_of(dir), 0700u);
  EXPECT_EQ(mode_of(dir.parent_path()), 0700u);
#endif

  // A token file written by an older release is replaced by a private one.
  write(dir / "account-token", "old");
#ifndef _WIN32
  ::chmod((dir / "account-token").c_str(), 0644);
#endif
  save_account(dir, std::string("new"), rahim());
#ifndef _WIN32
  // The rename puts a new file in place of the 0644 one, so the old mode does not carry over.
  EXPECT_EQ(mode_of(dir / "account-token"), 0600u);
#endif
  EXPECT_EQ(read(dir / "account-token"), "new");

  // Without a token only the profile is replaced.
  save_account(dir, std::nullopt, Profile{"Karim", "k@example.com", {}, {}});
  EXPECT_EQ(read(dir / "account-token"), "new");
  EXPECT_EQ(profile_json(load_profile(dir).value()),
            R"({"name":"Karim","email":"k@example.com","image":null,"avatar":null})");
  // A temporary sibling left behind would show up here by its extension.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().extension(), entry.path().filename() == "account.json" ? ".json" : "") << entry.path();
  }
}

TEST(AccountFilesTest, SignedInNeedsATokenAndAReadableProfile) {
  const fs::path dir = core::testing::scratch_folder();
  save_account(dir, std::string("tok"), rahim());
  ASSERT_TRUE(load_profile(dir));
  EXPECT_EQ(profile_json(*load_profile(dir)),
            R"({"name":"Rahim","email":"rahim@example.com","image":"https://example.com/r.png",)"
            R"("avatar":{"a":[2.5,"x"],"m":{"b":null,"y":true},"z":1}})");

  // U+3000 is white space outside ASCII, so trimming only ASCII blanks would leave a token here.
  write(dir / "account-token", " \r\n\u3000");
  EXPECT_FALSE(read_account_token(dir));
  EXPECT_FALSE(load_profile(dir));
  write(dir / "account-token", "tok\n");
  EXPECT_EQ(read_account_token(dir), "tok");

  struct Case {
    std::string_view text;
    bool reads;
  };
  // Name and email are required; image may be missing or null but not a number; avatar may be a
  // bare 7, and unknown keys pass. A repeated key or text after the object spoils the whole read.
  const Case cases[] = {
      {R"({"name":"a","email":"b"})", true},
      {R"({"name":"a","email":"b","image":null,"avatar":7,"extra":{}})", true},
      {R"({"name":"a"})", false},
      {R"({"name":"a","email":"b","image":7})", false},
      {R"({"name":"a","email":"b","name":"c"})", false},
      {R"({"name":"a","email":"b"} x)", false},
  };
  for (const Case& c : cases) {
    // The token "tok" is still in place, so account.json alone decides each case.
    write(dir / "account.json", c.text);
    EXPECT_EQ(load_profile(dir).has_value(), c.reads) << c.text;
  }

  clear_account(dir);
  EXPECT_FALSE(fs::exists(dir / "account-token"));
  EXPECT_FALSE(fs::exists(dir / "account.json"));
  clear_account(dir);  // nothing there: nothing happens
}

}  // namespace
}  // namespace kiv::app
