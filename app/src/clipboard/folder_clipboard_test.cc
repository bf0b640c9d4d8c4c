/*
 * Runs a clipboard kept as files in a scratch folder and checks both the stored bytes and what
 * comes back. The text and image helpers are called on a real folder, then the folder's lock file
 * is held through a second descriptor and by a forked process. While it is held, writes fail as
 * busy, reads give empty text and the old content stays. The pauses between tries go to a fake
 * clock, which lets the tests count them.
 */
#include "app/src/clipboard/folder_clipboard.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/src/testing/fake_clock.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class FolderClipboardTest : public core::testing::ScratchFolder {
 protected:
  // Three tries at most, so a call that never gets the lock pauses twice.
  core::OpenRetries no_waiting() { return {3, std::chrono::milliseconds(25), &pauses_}; }
  core::testing::FakeMonotonicClock pauses_;  // counts the pauses between tries
};

TEST_F(FolderClipboardTest, HoldsEachFormatInAFile) {
  FolderClipboard clipboard(dir_ / "clipboard", no_waiting());
  ASSERT_TRUE(write_clipboard_text(clipboard, "আমি").ok());
  // The s suffix keeps the written \0, so the file must end in a UTF-16 terminator: three units
  // and the zero, 8 bytes.
  EXPECT_EQ(core::testing::read(dir_ / "clipboard/unicode-text"), core::utf16le_bytes(u"আমি\0"s));
  EXPECT_EQ(read_clipboard_text(clipboard), "আমি");

  const std::string pixels(24, '\x40');
  ASSERT_TRUE(copy_clipboard_image(clipboard, {2, 3, pixels}).ok());
  // An image replaces the whole content, so text left from the earlier write must not survive
  // beside it.
  EXPECT_FALSE(fs::exists(dir_ / "clipboard/unicode-text"));
  EXPECT_EQ(core::testing::read(dir_ / "clipboard/image.png"), *png_from_rgba({2, 3, pixels}));
  EXPECT_EQ(core::testing::read(dir_ / "clipboard/image.dibv5"), *dibv5_from_rgba({2, 3, pixels}));
  EXPECT_EQ(read_clipboard_text(clipboard), "");
  EXPECT_EQ(pauses_.sleeps(), 0);

  // A format it holds no file for is refused, whatever its name.
  ASSERT_TRUE(clipboard.open());
  // Used as a file name, this would land outside the clipboard's folder; the entry count below
  // shows that nothing did.
  EXPECT_FALSE(clipboard.place(core::ClipboardFormat{0, "../escape"}, "x").ok());
  EXPECT_FALSE(clipboard.place(core::ClipboardFormat{core::kCfHdrop, {}}, "x").ok());
  clipboard.close();
  EXPECT_EQ(core::testing::entry_count(dir_), 1u);
}

TEST_F(FolderClipboardTest, AnotherHolderKeepsItBusy) {
  FolderClipboard clipboard(dir_, no_waiting());
  ASSERT_TRUE(write_clipboard_text(clipboard, "before").ok());
  // flock belongs to the open file, so a second open of the lock file
  // contends like another process.
  const int other = ::open((dir_ / ".lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  // LOCK_NB makes the test fail instead of hang if the clipboard still held its lock after the
  // write.
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  const core::Status written = write_clipboard_text(clipboard, "after");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().detail, kClipboardBusy);
  EXPECT_EQ(read_clipboard_text(clipboard), "");
  // Two refused calls, each with three tries and two pauses between them: 2 × 2 = 4.
  EXPECT_EQ(pauses_.sleeps(), 4);
  ::close(other);
  EXPECT_EQ(read_clipboard_text(clipboard), "before");
}

TEST_F(FolderClipboardTest, AnotherProcessHoldingItKeepsItBusy) {
  FolderClipboard clipboard(dir_, no_waiting());
  ASSERT_TRUE(write_clipboard_text(clipboard, "before").ok());
  const std::string lock_file = (dir_ / ".lock").string();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // The holder takes the lock, says so, and keeps it until it is ended.
    const int fd = ::open(lock_file.c_str(), O_RDWR);
    const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    // The child must never leave this loop, or it would run the rest of the test as a second
    // process.
    for (;;) ::pause();
  }
  char ok = 0;
  // Blocks until the child reports, so the calls below can't run before the lock is taken.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  EXPECT_EQ(read_clipboard_text(clipboard), "");
  // Judged only after the holder is killed and reaped, since a failed ASSERT returns at once.
  const core::Status written = write_clipboard_text(clipboard, "after");
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().detail, kClipboardBusy);
  // The holder's end closed its descriptor and so dropped the lock; the refused write left the old
  // text.
  EXPECT_EQ(read_clipboard_text(clipboard), "before");
}

TEST_F(FolderClipboardTest, AFolderThatCannotBeMadeDoesNotOpen) {
  core::testing::write(dir_ / "file", "");
  FolderClipboard clipboard(dir_ / "file/clipboard", no_waiting());
  EXPECT_FALSE(clipboard.open());
  FolderClipboard nowhere("", no_waiting());
  EXPECT_FALSE(nowhere.open());
}

}  // namespace
}  // namespace kiv::app
