#include "core/src/base/file_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "core/src/testing/scratch_folder.h"

namespace kiv::core {
namespace {

namespace fs = std::filesystem;

using FileIoTest = testing::ScratchFolder;

TEST_F(FileIoTest, TempPathsUseProcessIdAndOneCounter) {
  const fs::path a = temp_path_for("/x/stats.json");
  const fs::path b = temp_path_for("/x/stats.json");
  const std::string prefix = "stats.json." + std::to_string(::getpid()) + ".";
  ASSERT_EQ(a.parent_path(), "/x");
  ASSERT_EQ(a.filename().string().rfind(prefix, 0), 0u);
  const auto counter = [&](const fs::path& p) {
    std::string name = p.filename().string().substr(prefix.size());
    return std::stoull(name.substr(0, name.size() - 4));
  };
  EXPECT_EQ(counter(b), counter(a) + 1);
  EXPECT_EQ(b.extension(), ".tmp");
}

TEST_F(FileIoTest, ReplaceCreatesFolderAndLeavesNoTemporary) {
  const fs::path target = dir_ / "a" / "b" / "learned.json";
  ASSERT_TRUE(replace_file(target, "one").ok());
  ASSERT_TRUE(replace_file(target, "two").ok());
  Result<std::string> read = read_text_file(target);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, "two");
  EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(FileIoTest, FailedReplaceKeepsTarget) {
  fs::create_directories(dir_ / "t.json");  // a folder in the way: rename fails
  EXPECT_FALSE(replace_file(dir_ / "t.json", "x").ok());
  EXPECT_TRUE(fs::is_directory(dir_ / "t.json"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileIoTest, ReadErrorsAreToldApart) {
  EXPECT_TRUE(read_text_file(dir_ / "missing").failed_with(ErrorCode::Missing));
  fs::create_directories(dir_);
  std::ofstream(dir_ / "bad") << "\xff\xfe";
  EXPECT_TRUE(read_text_file(dir_ / "bad").failed_with(ErrorCode::NotUtf8));
  EXPECT_TRUE(read_text_file(dir_).failed_with(ErrorCode::Io));
}

// Binary throughout: no line-end rewriting, no stop at 0x1A (Windows' text
// mode does both).
TEST_F(FileIoTest, BytesAreReadWholeWhateverTheyHold) {
  static constexpr char kBytes[] = "\xff\x00\xfe a\nb\r\n\x1a after";
  const std::string bytes(kBytes, sizeof kBytes - 1);
  ASSERT_TRUE(replace_file(dir_ / "blob", bytes).ok());
  const Result<std::string> read = read_file_bytes(dir_ / "blob");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, bytes);
  EXPECT_TRUE(read_file_bytes(dir_ / "missing").failed_with(ErrorCode::Missing));
  EXPECT_TRUE(read_file_bytes(dir_).failed_with(ErrorCode::Io));
}

// A user folder or file with a Bangla name: std::filesystem's own
// std::string conversions would take the UTF-8 bytes for the ANSI code page
// on Windows.
TEST_F(FileIoTest, BanglaNamesKeepTheirText) {
  EXPECT_EQ(path_from_utf8("ফাইল").u16string(), u"ফাইল");
  const fs::path target = dir_ / path_from_utf8("কিভ") / path_from_utf8("ফাইল.json");
  ASSERT_TRUE(replace_file(target, "one").ok());
  ASSERT_TRUE(replace_file(target, "two").ok());
  EXPECT_EQ(read_text_file(target).value_or(""), "two");
  EXPECT_EQ(path_to_utf8(fs::directory_iterator(target.parent_path())->path().filename()), "ফাইল.json");
  const Result<fs::path> aside = set_aside(target, std::chrono::system_clock::now());
  ASSERT_TRUE(aside.ok());
  EXPECT_EQ(path_to_utf8(aside->filename()).rfind("ফাইল.json.bad-", 0), 0u);
  EXPECT_EQ(read_text_file(dir_ / "missing").error().detail, path_to_utf8(dir_ / "missing"));
}

TEST_F(FileIoTest, SetAsideKeepsTheBytes) {
  fs::create_directories(dir_);
  std::ofstream(dir_ / "stats.json") << "{broken";
  const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
  auto moved = set_aside(dir_ / "stats.json", now);
  ASSERT_TRUE(moved.ok());
  EXPECT_FALSE(fs::exists(dir_ / "stats.json"));
  EXPECT_EQ(read_text_file(*moved).value_or(""), "{broken");
  std::ofstream(dir_ / "stats.json") << "{again";
  auto second = set_aside(dir_ / "stats.json", now);
  ASSERT_TRUE(second.ok());
  EXPECT_NE(*second, *moved);
}

}  // namespace
}  // namespace kiv::core
