/*
 * Exercises reading, replacing, setting aside and cleaning up on real files in a scratch folder,
 * and checks what is left on disk as well as the results returned. Counting a folder's entries is
 * how the tests notice a temporary file left behind. The tests of modes, links, FIFOs and process
 * ids are built only off Windows, as they need POSIX calls.
 */
#include "core/src/base/file_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#endif

#include "core/src/testing/scratch_folder.h"

namespace kiv::core {
namespace {

namespace fs = std::filesystem;

using FileIoTest = testing::ScratchFolder;

// The counter is shared by the whole process and other tests advance it, so two names are compared
// with each other and not with fixed numbers.
TEST_F(FileIoTest, TempPathsUseProcessIdAndOneCounter) {
  const fs::path a = temp_path_for("/x/stats.json");
  const fs::path b = temp_path_for("/x/stats.json");
  const std::string prefix = "stats.json." + std::to_string(::getpid()) + ".";
  ASSERT_EQ(a.parent_path(), "/x");
  ASSERT_EQ(a.filename().string().rfind(prefix, 0), 0u);
  // Cuts off the "stats.json.<pid>." prefix and the four characters of ".tmp", which leaves the
  // counter's digits.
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
  // One entry: both temporary siblings were renamed over the target.
  EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(FileIoTest, FailedReplaceKeepsTarget) {
  fs::create_directories(dir_ / "t.json");  // a folder in the way: rename fails
  // A folder is refused by the check on the target's kind, before a temporary file is made.
  EXPECT_FALSE(replace_file(dir_ / "t.json", "x").ok());
  EXPECT_TRUE(fs::is_directory(dir_ / "t.json"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileIoTest, ReadErrorsAreToldApart) {
  EXPECT_TRUE(read_text_file(dir_ / "missing").failed_with(ErrorCode::Missing));
  fs::create_directories(dir_);
  // The byte 0xFF never occurs in UTF-8, so the read itself succeeds and only the check after it
  // fails.
  std::ofstream(dir_ / "bad") << "\xff\xfe";
  EXPECT_TRUE(read_text_file(dir_ / "bad").failed_with(ErrorCode::NotUtf8));
  EXPECT_TRUE(read_text_file(dir_).failed_with(ErrorCode::Io));
  // An Io detail already carries its reason, so describe_file_error passes it on unchanged.
  EXPECT_EQ(describe_file_error(read_text_file(dir_).error()),
            path_to_utf8(dir_) + ": it is a folder, not a file");
}

// The size limit is checked before anything is read; a file of exactly the
// limit still reads.
TEST_F(FileIoTest, FilesOverTheLimitAreInvalid) {
  testing::write(dir_ / "big", std::string(100, 'x'));
  EXPECT_TRUE(read_text_file(dir_ / "big", 100).ok());
  const Result<std::string> over = read_text_file(dir_ / "big", 99);
  ASSERT_TRUE(over.failed_with(ErrorCode::Invalid));
  // 99 is not a whole number of MiB, so the message counts in bytes.
  EXPECT_EQ(over.error().detail, path_to_utf8(dir_ / "big") + ": the file is larger than 99 bytes");
  EXPECT_TRUE(read_file_bytes(dir_ / "big", 99).failed_with(ErrorCode::Invalid));
  testing::write(dir_ / "huge", "");
  fs::resize_file(dir_ / "huge", kMaxUserFileBytes + 1);  // sparse
  // The message names the limit, not the file's size: 16777216 >> 20 is 16.
  EXPECT_EQ(read_text_file(dir_ / "huge", kMaxUserFileBytes).error().detail,
            path_to_utf8(dir_ / "huge") + ": the file is larger than 16 MiB");
}

// Binary throughout: no line-end rewriting, no stop at 0x1A (Windows' text
// mode does both).
TEST_F(FileIoTest, BytesAreReadWholeWhateverTheyHold) {
  static constexpr char kBytes[] = "\xff\x00\xfe a\nb\r\n\x1a after";
  // The length is given because a string built from the pointer alone would stop at the 0x00 in
  // second place. sizeof counts the closing NUL, hence the minus one.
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
  // Comparing as UTF-16 shows that the bytes were decoded as UTF-8 and not just carried through.
  EXPECT_EQ(path_from_utf8("ফাইল").u16string(), u"ফাইল");
  const fs::path target = dir_ / path_from_utf8("কিভ") / path_from_utf8("ফাইল.json");
  ASSERT_TRUE(replace_file(target, "one").ok());
  ASSERT_TRUE(replace_file(target, "two").ok());
  EXPECT_EQ(read_text_file(target).value_or(""), "two");
  // The target is alone in its folder, so the first entry is the target.
  EXPECT_EQ(path_to_utf8(fs::directory_iterator(target.parent_path())->path().filename()), "ফাইল.json");
  const Result<fs::path> aside = set_aside(target, std::chrono::system_clock::now());
  ASSERT_TRUE(aside.ok());
  EXPECT_EQ(path_to_utf8(aside->filename()).rfind("ফাইল.json.bad-", 0), 0u);
  // The detail of a Missing error is the bare path; describe_file_error adds the reason.
  EXPECT_EQ(read_text_file(dir_ / "missing").error().detail, path_to_utf8(dir_ / "missing"));
}

TEST_F(FileIoTest, SetAsideKeepsTheBytes) {
  fs::create_directories(dir_);
  std::ofstream(dir_ / "stats.json") << "{broken";
  // A fixed time gives both calls the same stamp, so the second finds the first name taken and has
  // to add "-1".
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

#ifndef _WIN32
// The mode of what `path` leads to, with the file type masked off. 07777 keeps the rwx bits and
// also setuid, setgid and sticky.
mode_t mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Neither a FIFO without a writer nor an endless device may hold a reader:
// both are refused at once, as not regular files.
TEST_F(FileIoTest, SpecialFilesAreRefusedWithoutWaiting) {
  fs::create_directories(dir_);
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  for (const fs::path& path : {dir_ / "fifo", fs::path("/dev/zero"), fs::path("/dev/null")}) {
    const Result<std::string> read = read_text_file(path, kMaxUserFileBytes);
    // /dev/null would otherwise read as an empty file, so the refusal has to come from the kind of
    // file and not from what a read gives.
    ASSERT_TRUE(read.failed_with(ErrorCode::Io)) << path;
    EXPECT_EQ(read.error().detail, path_to_utf8(path) + ": it is not a regular file");
  }
}

TEST_F(FileIoTest, SavesKeepLinksAndModes) {
  // A link into another folder, as a user who keeps the file elsewhere has.
  const fs::path real = dir_ / "kept" / "selections.json";
  testing::write(real, "old");
  // 0640 differs from the 0600 of a new file, so finding it again after the save shows that the
  // old mode was passed on.
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  const fs::path link = dir_ / "Kiv" / "selections.json";
  fs::create_directories(link.parent_path());
  // A relative link counts from the folder that holds it, so this one resolves to
  // Kiv/../kept/selections.json.
  fs::create_symlink("../kept/selections.json", link);
  ASSERT_TRUE(replace_file(link, "new").ok());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(testing::read(real), "new");
  EXPECT_EQ(mode_of(real), 0640u);
  // The temporary file is made beside the real file, where the rename stays within one folder, and
  // neither folder keeps a leftover.
  EXPECT_EQ(testing::entry_count(real.parent_path()), 1u);
  EXPECT_EQ(testing::entry_count(link.parent_path()), 1u);

  // A damaged file behind the link is set aside beside itself.
  const Result<fs::path> aside = set_aside(link, std::chrono::system_clock::now());
  ASSERT_TRUE(aside.ok());
  // Compared on disk and not as text, because the resolved path still has "Kiv/.." in it.
  EXPECT_TRUE(fs::equivalent(aside->parent_path(), real.parent_path()));
  EXPECT_EQ(testing::read(*aside), "new");
  // The link dangles now that its file has been moved, so this save creates the file anew where
  // the link points.
  ASSERT_TRUE(replace_file(link, "again").ok());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(testing::read(real), "again");

  // A link that points nowhere names the file to make.
  fs::create_symlink(dir_ / "elsewhere" / "stats.json", dir_ / "Kiv" / "stats.json");
  // The folder "elsewhere" does not exist either and is created on the way.
  ASSERT_TRUE(replace_file(dir_ / "Kiv" / "stats.json", "s").ok());
  EXPECT_EQ(testing::read(dir_ / "elsewhere" / "stats.json"), "s");

  // New folders and files are the user's alone.
  ASSERT_TRUE(replace_file(dir_ / "new" / "Kiv" / "learned.json", "l").ok());
  // Each folder level that was created is private, not just the last one.
  EXPECT_EQ(mode_of(dir_ / "new"), 0700u);
  EXPECT_EQ(mode_of(dir_ / "new" / "Kiv"), 0700u);
  EXPECT_EQ(mode_of(dir_ / "new" / "Kiv" / "learned.json"), 0600u);
}

// Nothing but a regular file is replaced, even at the end of a link.
TEST_F(FileIoTest, SpecialFilesAreNeverReplaced) {
  fs::create_directories(dir_);
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  // The link lies in the scratch folder but ends at a device, and the check looks at the end.
  fs::create_symlink("/dev/null", dir_ / "null");
  for (const char* name : {"fifo", "null"}) {
    const Status saved = replace_file(dir_ / name, "x");
    ASSERT_FALSE(saved.ok()) << name;
    // For "null" the message names /dev/null, not the link, so only the reason is matched.
    EXPECT_NE(saved.error().detail.find("it is not a regular file"), std::string::npos);
  }
  EXPECT_EQ(fs::status(dir_ / "fifo").type(), fs::file_type::fifo);
  EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
  EXPECT_EQ(testing::entry_count(dir_), 2u);
}

TEST_F(FileIoTest, LinkLoopsReplaceTheLink) {
  fs::create_directories(dir_);
  // "a" and "b" lead to each other. final_target gives up after 40 steps and returns the path it
  // was given, so "a" itself becomes a regular file.
  fs::create_symlink("b", dir_ / "a");
  fs::create_symlink("a", dir_ / "b");
  ASSERT_TRUE(replace_file(dir_ / "a", "x").ok());
  EXPECT_EQ(testing::read(dir_ / "a"), "x");
  EXPECT_FALSE(fs::is_symlink(dir_ / "a"));
}

TEST_F(FileIoTest, OnlyTheTemporaryFilesOfDeadProcessesAreRemoved) {
  // A child that has exited gives a process id that was real and is no longer running.
  const pid_t child = ::fork();
  // _exit skips the atexit handlers and stdio buffers inherited from the test process.
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  // Until it is waited for, an exited child is a zombie and its id still exists.
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string dead = std::to_string(child);
  const std::string own = std::to_string(::getpid());
  const std::string live = std::to_string(::getppid());
  const std::vector<std::string> gone = {"stats.json." + dead + ".0.tmp",
                                         "selections.json." + dead + ".17.tmp"};
  // The last five do not have the form of a temporary name: "a.<pid>.tmp" has one number where two
  // are needed, ".<pid>.0.tmp" has nothing before the process id, and "x" is no counter. They stay
  // although the process they name is dead.
  const std::vector<std::string> kept = {"stats.json." + own + ".0.tmp",  // this process's
                                         "stats.json." + live + ".3.tmp",  // a running process's
                                         "notes.tmp", "a." + dead + ".tmp", "." + dead + ".0.tmp",
                                         "stats.json." + dead + ".x.tmp", "stats.json"};
  for (const auto& names : {gone, kept}) {
    for (const std::string& name : names) testing::write(dir_ / name, "x");
  }
  EXPECT_EQ(remove_stale_temp_files(dir_), 2);
  for (const std::string& name : gone) EXPECT_FALSE(fs::exists(dir_ / name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir_ / name)) << name;
  // A folder that cannot be opened gives 0, not an error.
  EXPECT_EQ(remove_stale_temp_files(dir_ / "missing"), 0);
}
#endif

}  // namespace
}  // namespace kiv::core
