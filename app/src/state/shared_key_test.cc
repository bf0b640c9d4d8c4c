/*
 * Checks the copies from the reader's side: a file is written to a scratch folder, mirrored into a
 * registry, and read back through the engine's store as if the file itself could not be opened.
 * The fake registry counts writes and can be told to fail, which shows when the key must stay
 * untouched. One test uses the file-backed registry instead, so that writer and engine reader are
 * checked against the same folders.
 */
#include "app/src/state/shared_key.h"

#include <gtest/gtest.h>


#include "app/src/registry/file_backed_registry.h"
#include "app/src/testing/fake_registry.h"
#include "core/src/platform/file_registry.h"
#include "core/src/platform/user_store.h"
#include "core/src/testing/fake_file_store.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using testing::FakeRegistry;

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using TimePoint = std::chrono::system_clock::time_point;

// The odd 123 milliseconds make a stamp cut to whole seconds show up as a failure.
const TimePoint kT0 = TimePoint(milliseconds(1'700'000'000'123));


// What the engine reads back for a file it may not open: the mirror's text
// and stamp, through its own reader.
struct ReadBack {
  std::optional<std::string> text;
  std::optional<core::Stamp> stamp;
};

ReadBack read_back(const core::RegistryMirror& registry, const fs::path& file) {
  core::testing::FakeFileStore files;
  // The denied access is what sends the engine's reader to the mirror; the real file in the
  // scratch folder is not consulted.
  files.fail(file, core::ErrorCode::AccessDenied);
  return {core::store_read(files, registry, file), core::store_stamp(files, registry, file)};
}

// The files are real and the registry is a fake, both made anew for each test.
class SharedKeyTest : public ::testing::Test {
 protected:
  fs::path dir_ = core::testing::scratch_folder();
  core::PosixFileStore files_;
  FakeRegistry registry_;
};

TEST_F(SharedKeyTest, CopiesTheTextAndStampsTheCopy) {
  const fs::path file = dir_ / "settings.json";
  core::testing::write(file, "{\n  \"typingMode\": \"phoneticOnly\"\n}");
  mirror_to_shared_key(files_, file, registry_, kT0);
  ReadBack first = read_back(registry_.registry(), file);
  EXPECT_EQ(first.text, "{\n  \"typingMode\": \"phoneticOnly\"\n}");
  EXPECT_EQ(first.stamp, core::stamp_from_unix_millis(1'700'000'000'123));

  // The same file a millisecond later: the same text, a new stamp.
  mirror_to_shared_key(files_, file, registry_, kT0 + milliseconds(1));
  // Only the stamp moves, from 123 to 124 at its end, so a reader can notice a copy even when the
  // text is equal.
  ReadBack second = read_back(registry_.registry(), file);
  EXPECT_EQ(second.text, first.text);
  EXPECT_EQ(second.stamp, core::stamp_from_unix_millis(1'700'000'000'124));
}

TEST_F(SharedKeyTest, EachOfTheThreeFilesHasItsValues) {
  for (std::string_view name : kMirroredFiles) {
    core::testing::write(dir_ / name, "[]");
    mirror_to_shared_key(files_, dir_ / name, registry_, kT0);
    EXPECT_EQ(read_back(registry_.registry(), dir_ / name).text, "[]") << name;
  }
  // Three files with two values each, a text and a stamp, make six writes.
  EXPECT_EQ(registry_.writes(), 6);
}

TEST_F(SharedKeyTest, AnEmptyFileIsATerminatingNulOnly) {
  core::testing::write(dir_ / "settings.json", "");
  mirror_to_shared_key(files_, dir_ / "settings.json", registry_, kT0);
  auto key = registry_.registry().open_user_key(core::kSharedKeyPath);
  ASSERT_TRUE(key.ok());
  EXPECT_EQ((*key)->value("settings.json"), core::registry_sz(""));
  // One UTF-16 NUL is two zero bytes, so an empty text is still a value with data and differs from
  // a missing one.
  EXPECT_EQ((*key)->value("settings.json")->data, std::string(2, '\0'));
  EXPECT_TRUE((*key)->value("settings.json.stamp").has_value());
}

TEST_F(SharedKeyTest, OtherFilesAndUnreadableTextLeaveTheKeyAlone) {
  // These names differ from a listed one by case, by a suffix or altogether, and their text is
  // readable, so only the name check can stop them.
  for (const char* name : {"Settings.json", "settings.json.bak", "learned.json"}) core::testing::write(dir_ / name, "{}");
  // This name is on the list, but the bytes 0xff 0xfe are not UTF-8, so it is the reading that
  // must fail.
  core::testing::write(dir_ / "user-dictionary.json", "\xff\xfe");
  for (const char* name : {"Settings.json", "settings.json.bak", "learned.json", "user-dictionary.json",
                           "english-words.json" /* missing */}) {
    mirror_to_shared_key(files_, dir_ / name, registry_, kT0);
  }
  mirror_to_shared_key(files_, dir_, registry_, kT0);       // a folder
  mirror_to_shared_key(files_, fs::path("/"), registry_, kT0);  // no file name
  EXPECT_EQ(registry_.writes(), 0);
}

// A failed text write must not put a new stamp beside the old text: the
// engine would take the old text as current.
TEST_F(SharedKeyTest, TheStampFollowsOnlyAWrittenText) {
  const fs::path file = dir_ / "english-words.json";
  core::testing::write(file, "[\"old\"]");
  mirror_to_shared_key(files_, file, registry_, kT0);
  core::testing::write(file, "[\"new\"]");
  // Only the text's value fails. The stamp has another name, so it would be written if the code
  // went on after the failure.
  registry_.fail_value("english-words.json");
  mirror_to_shared_key(files_, file, registry_, kT0 + milliseconds(5));
  ReadBack after = read_back(registry_.registry(), file);
  EXPECT_EQ(after.text, "[\"old\"]");
  // Still the first copy's stamp, ending in 123; a stamp from the failed copy would end in 128.
  EXPECT_EQ(after.stamp, core::stamp_from_unix_millis(1'700'000'000'123));

  // Now the key itself can't be opened, so neither value is tried and the first stamp stays again.
  registry_.fail_key(true);
  mirror_to_shared_key(files_, file, registry_, kT0 + milliseconds(9));
  EXPECT_EQ(read_back(registry_.registry(), file).stamp, core::stamp_from_unix_millis(1'700'000'000'123));
}

// The Linux stand-in: the file-backed registry, created on the first copy
// and read back by the engine's own registry.
TEST_F(SharedKeyTest, FileRegistryCreatesTheKeyAndReadsBack) {
  const fs::path root = dir_ / "registry";
  const fs::path file = dir_ / "settings.json";
  core::testing::write(file, "{\"maxSuggestions\":5}");
  FileBackedRegistry writer(RegistryFolders::in(root));
  mirror_to_shared_key(files_, file, writer, kT0);
  // The writer is given the root, while the engine's reader is given the current user's hive,
  // which is the HKCU folder below it.
  ReadBack back = read_back(core::FileRegistryMirror(root / "HKCU"), file);
  EXPECT_EQ(back.text, "{\"maxSuggestions\":5}");
  EXPECT_EQ(back.stamp, core::stamp_from_unix_millis(1'700'000'000'123));

  // Without folders the key can't be created, and the caller gets an error rather than a key.
  FileBackedRegistry nowhere(std::nullopt);
  EXPECT_FALSE(nowhere.create(Hive::kCurrentUser, core::kSharedKeyPath).ok());
}

TEST(StampMillis, TruncatesAndStartsAt1970) {
  // 1,999 microseconds are 1.999 milliseconds, and the fraction is dropped, not rounded up to 2.
  EXPECT_EQ(stamp_millis(TimePoint(std::chrono::microseconds(1'999))), 1u);
  EXPECT_EQ(stamp_millis(TimePoint(milliseconds(-5))), 0u);
}

}  // namespace
}  // namespace kiv::app
