/*
 * Runs the three clipboard operations against a scripted fake that can be told to fail at a chosen
 * step. The tests compare the answer or the exact error text, then look at which formats are left
 * and whether the clipboard was closed again.
 */
#include "app/src/clipboard/clipboard.h"

#include <gtest/gtest.h>

#include "app/src/testing/fake_clipboard.h"

namespace kiv::app {
namespace {

using Step = FakeClipboard::Step;
using namespace std::string_literals;

// Four bytes for each pixel: 2 * 3 * 4 = 24.
const std::string kPixels(24, '\x7f');  // a 2x3 picture

std::string error_of(const core::Status& status) { return status.ok() ? "(ok)" : status.error().detail; }

TEST(ReadClipboard, AnswersTheTextBeforeItsFirstNul) {
  FakeClipboard clipboard;
  // The s suffix keeps the literal's full length; as a plain pointer it would end at the NUL and
  // the cut would go untested.
  clipboard.set_text(u"আমি 😀\0after"s);
  EXPECT_EQ(read_clipboard_text(clipboard), "আমি 😀");
  EXPECT_EQ(clipboard.closes(), 1);
}

TEST(ReadClipboard, EveryFailureIsEmptyText) {
  FakeClipboard empty;
  EXPECT_EQ(read_clipboard_text(empty), "");

  FakeClipboard picture;
  // There is content, but none of it is text.
  picture.formats[core::kPngFormat] = "png";
  EXPECT_EQ(read_clipboard_text(picture), "");

  FakeClipboard held;
  // The text is there, so the empty answer can come only from the failed opening.
  held.set_text(u"text");
  held.fail(Step::kOpen);
  EXPECT_EQ(read_clipboard_text(held), "");

  FakeClipboard broken;
  // A high surrogate with nothing after it, so the text is refused whole and the valid "a" is not
  // returned either.
  broken.set_text(u"a\xD800");
  EXPECT_EQ(read_clipboard_text(broken), "");
  EXPECT_FALSE(broken.is_open());

  FakeClipboard odd;
  // Three bytes cannot be a whole number of two-byte units.
  odd.formats[core::kUnicodeTextFormat] = "abc";
  EXPECT_EQ(read_clipboard_text(odd), "");
}

TEST(WriteClipboard, PlacesUtf16WithItsNul) {
  FakeClipboard clipboard;
  clipboard.formats[core::kPngFormat] = "old picture";
  ASSERT_TRUE(write_clipboard_text(clipboard, "").ok());
  // Comparing the whole map shows two things: the old picture is gone, and empty text is stored as
  // two zero bytes, a single UTF-16 NUL.
  EXPECT_EQ(clipboard.formats, (std::map<core::ClipboardFormat, std::string>{{core::kUnicodeTextFormat, std::string(2, '\0')}}));
  ASSERT_TRUE(write_clipboard_text(clipboard, "কি😀").ok());
  EXPECT_EQ(read_clipboard_text(clipboard), "কি😀");
  // Covers both writes and the read between them.
  EXPECT_EQ(clipboard.opens(), clipboard.closes());
}

TEST(WriteClipboard, Failures) {
  FakeClipboard held;
  held.fail(Step::kOpen);
  EXPECT_EQ(error_of(write_clipboard_text(held, "x")),
            "The native clipboard is not accessible due to being held by another party.");

  FakeClipboard stuck;  // a clipboard that cannot be emptied still takes the text
  stuck.fail(Step::kEmpty);
  EXPECT_TRUE(write_clipboard_text(stuck, "x").ok());

  FakeClipboard refusing;
  refusing.fail(Step::kPlaceText);
  EXPECT_EQ(error_of(write_clipboard_text(refusing, "x")),
            "Unknown error while interacting with the clipboard: Could not place the specified text to the "
            "clipboard");
  // The clipboard must be closed even when placing fails halfway.
  EXPECT_FALSE(refusing.is_open());
}

TEST(CopyImage, PlacesBothForms) {
  FakeClipboard clipboard;
  // Old content of another format; the count of two below shows that it was removed.
  clipboard.set_text(u"old text");
  ASSERT_TRUE(copy_clipboard_image(clipboard, {2, 3, kPixels}).ok());
  ASSERT_EQ(clipboard.formats.size(), 2u);
  EXPECT_EQ(clipboard.formats[core::kPngFormat], *png_from_rgba({2, 3, kPixels}));
  EXPECT_EQ(clipboard.formats[core::kDibV5Format], *dibv5_from_rgba({2, 3, kPixels}));
  EXPECT_FALSE(clipboard.is_open());
}

TEST(CopyImage, Failures) {
  const std::string busy = "The native clipboard is not accessible due to being held by another party.";
  const std::string unknown = "Unknown error while interacting with the clipboard: the fake clipboard failed to ";
  struct Case {
    Step step;
    std::string error;
    // A failure to open or to empty leaves the old text, so 1. A failed PNG comes after the
    // emptying, so 0. A failed bitmap leaves the PNG already placed, so 1 again.
    size_t formats_left;  // of the old text and the two forms
  } cases[] = {
      {Step::kOpen, busy, 1},
      {Step::kEmpty, unknown + "empty", 1},
      {Step::kPlacePng, unknown + "place a format", 0},
      {Step::kPlaceDibV5, unknown + "place a format", 1},
  };
  for (const Case& c : cases) {
    // A new fake for each step, so neither the failure nor the leftovers reach the next case.
    FakeClipboard clipboard;
    clipboard.set_text(u"old text");
    clipboard.fail(c.step);
    EXPECT_EQ(error_of(copy_clipboard_image(clipboard, {2, 3, kPixels})), c.error);
    EXPECT_EQ(clipboard.formats.size(), c.formats_left) << c.error;
    EXPECT_FALSE(clipboard.is_open());
  }
  FakeClipboard clipboard;
  clipboard.formats[core::kPngFormat] = "kept";
  // A picture without pixels fails in conversion, before the clipboard is touched: it is not
  // opened and the earlier content stays.
  EXPECT_EQ(error_of(copy_clipboard_image(clipboard, {0, 0, ""})),
            "The image or the text that was about the be transferred to/from the clipboard could not be "
            "converted to the appropriate format.");
  EXPECT_EQ(clipboard.opens(), 0);
  EXPECT_EQ(clipboard.formats[core::kPngFormat], "kept");
}

}  // namespace
}  // namespace kiv::app
