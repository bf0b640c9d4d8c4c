/*
 * Checks how a failed read becomes a file state and how that state steers a save. The first tests
 * use a fake store whose failures can be switched on and off, which reaches errors that are hard
 * to provoke on disk. The last one uses real files in a scratch folder, for size and file type.
 */
#include "core/src/platform/user_file.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/src/testing/fake_file_store.h"
#include "core/src/testing/scratch_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace kiv::core {
namespace {

using testing::FakeFileStore;

const std::filesystem::path kPath = "/u/Kiv/stats.json";

// Checks the digits first because std::stoi alone would accept "4x" as 4.
Result<int> parse_number(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return Error::invalid("not a number");
  }
  return std::stoi(std::string(text));
}

TEST(UserFile, LoadTellsTheFourStatesApart) {
  // A failure is laid over a stored text, so "access denied" holds a readable 42 and must still
  // give 0. The byte \xff is Damaged whether the store rejects it as text or the parser rejects it
  // as a number.
  struct Case {
    const char* name;
    std::optional<std::string> text;  // none: missing
    std::optional<ErrorCode> failure;
    FileState state;
    int value;
  } cases[] = {
      {"missing", std::nullopt, std::nullopt, FileState::Missing, 0},
      {"read", "42", std::nullopt, FileState::Read, 42},
      {"does not parse", "4x", std::nullopt, FileState::Damaged, 0},
      {"not UTF-8", "\xff", std::nullopt, FileState::Damaged, 0},
      {"access denied", "42", ErrorCode::AccessDenied, FileState::Unreadable, 0},
      {"input/output", "42", ErrorCode::Io, FileState::Unreadable, 0},
  };
  for (const Case& c : cases) {
    // A fresh store for each case, so no text or failure carries over.
    auto files = std::make_shared<FakeFileStore>();
    if (c.text) files->put(kPath, *c.text);
    if (c.failure) files->fail(kPath, *c.failure);
    const Loaded<int> loaded = UserFile(files, kPath).load<int>(parse_number);
    EXPECT_EQ(loaded.state, c.state) << c.name;
    EXPECT_EQ(loaded.value, c.value) << c.name;
  }
}

TEST(UserFile, SaveFollowsTheStateTheFileWasFoundIn) {
  // The steps below share this store and build on each other: each starts from the file the last
  // one left, and the set-aside count runs on to the end.
  auto files = std::make_shared<FakeFileStore>();
  const UserFile file(files, kPath);

  EXPECT_TRUE(file.save(FileState::Missing, "1").ok());
  EXPECT_EQ(files->text(kPath), "1");
  EXPECT_TRUE(file.save(FileState::Read, "2").ok());
  EXPECT_EQ(files->text(kPath), "2");
  EXPECT_EQ(files->set_aside_count(), 0u);

  // Damaged: what it held is kept beside the new file.
  files->put(kPath, "4x");
  EXPECT_TRUE(file.save(FileState::Damaged, "3").ok());
  EXPECT_EQ(files->text(kPath), "3");
  EXPECT_EQ(files->text("/u/Kiv/stats.json.bad-1"), "4x");
  // A damaged file that has gone meanwhile is simply written.
  files->remove(kPath);
  // Setting aside fails with Missing here, which save accepts. The count of 1 at the end shows
  // that only the first damaged file was moved.
  EXPECT_TRUE(file.save(FileState::Damaged, "4").ok());
  EXPECT_EQ(files->text(kPath), "4");

  // Unreadable: never replaced, never set aside, even once it reads again.
  files->put(kPath, "99");
  files->fail(kPath, ErrorCode::AccessDenied);
  const Status refused = file.save(FileState::Unreadable, "5");
  EXPECT_TRUE(refused.failed_with(ErrorCode::AccessDenied));
  files->recover(kPath);
  // The file could be read again by now, so the refusal comes from the state passed in, not from
  // the store.
  EXPECT_FALSE(file.save(FileState::Unreadable, "5").ok());
  EXPECT_EQ(files->text(kPath), "99");
  EXPECT_EQ(files->set_aside_count(), 1u);
}

// On the real file system: a file larger than any user file is damaged
// (a save sets it aside whole); a folder or a FIFO in its place is
// unreadable, and no save touches it.
TEST(UserFile, OversizedAndSpecialFilesOnDisk) {
  namespace fs = std::filesystem;
  const fs::path dir = testing::scratch_folder();
  const UserFile big(posix_file_store(), dir / "learned.json");
  testing::write(big.path(), "{}");
  // Growing the file fills it with zero bytes; one byte over the limit is enough to make it
  // Damaged.
  fs::resize_file(big.path(), kMaxUserFileBytes + 1);
  const UserText found = big.read();
  EXPECT_EQ(found.state, FileState::Damaged);
  // Passes on the state the read found, so the read and the save are tested as one sequence.
  ASSERT_TRUE(big.save(found.state, "{}").ok());
  EXPECT_EQ(testing::read(big.path()), "{}");
  EXPECT_EQ(testing::set_aside_count(big.path()), 1);

  const UserFile folder(posix_file_store(), dir / "stats.json");
  fs::create_directories(folder.path());
  EXPECT_EQ(folder.read().state, FileState::Unreadable);
#ifndef _WIN32
  const UserFile fifo(posix_file_store(), dir / "selections.json");
  // Opening a FIFO for reading normally waits for a writer, and there is none here, so the read
  // has to notice the file type instead of blocking.
  ASSERT_EQ(::mkfifo(fifo.path().c_str(), 0600), 0);
  EXPECT_EQ(fifo.read().state, FileState::Unreadable);
  EXPECT_FALSE(fifo.save(FileState::Unreadable, "{}").ok());
  // Replacing would have put a regular file at this path, so the type shows that the save left it
  // alone.
  EXPECT_EQ(fs::status(fifo.path()).type(), fs::file_type::fifo);
#endif
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kiv::core
