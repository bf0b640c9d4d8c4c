// The blocks of a sticker or GIF paste, their bitmap byte by byte, and the
// paste's failures.
#include "tsf/src/paste.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/src/base/file_io.h"
#include "core/src/base/le_bytes.h"
#include "core/src/testing/scratch_folder.h"
#include "tsf/src/sim/sim_clipboard.h"
#include "tsf/src/sim/sim_thread_manager.h"
#include "ui/src/dib.h"

namespace kiv::tsf {
namespace {

namespace fs = std::filesystem;

// Each char passes through uint8_t first; a signed char of 0x80 or more would otherwise spread its
// sign over the higher bytes. The offset is not checked, so callers assert the size beforehand.
uint32_t u32_at(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
         uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}
int32_t i32_at(const std::string& bytes, size_t at) { return static_cast<int32_t>(u32_at(bytes, at)); }
uint16_t u16_at(const std::string& bytes, size_t at) {
  return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

TEST(Dibv5, HeaderAndStraightBottomUpPixels) {
  // Two rows: a half-transparent pixel (premultiplied blue 64 at alpha 128)
  // and a clear one on top; an opaque one and a red one below.
  ui::ImageFrame frame{2, 2, {64, 0, 0, 128, 9, 9, 9, 0, 10, 20, 30, 255, 0, 0, 200, 255}};
  const std::optional<std::string> dib = dibv5_of_frame(frame);
  ASSERT_TRUE(dib);
  // The header takes 124 bytes and the pixels 2 × 2 × 4 = 16.
  ASSERT_EQ(dib->size(), 124u + 16);
  EXPECT_EQ(u32_at(*dib, 0), 124u);
  EXPECT_EQ(i32_at(*dib, 4), 2);
  EXPECT_EQ(i32_at(*dib, 8), 2);  // positive: bottom-up
  EXPECT_EQ(u16_at(*dib, 12), 1);
  EXPECT_EQ(u16_at(*dib, 14), 32);
  EXPECT_EQ(u32_at(*dib, 16), 3u);  // BI_BITFIELDS
  EXPECT_EQ(u32_at(*dib, 20), 16u);
  // The masks from here on are red, green, blue and alpha. Read as a little-endian number, a pixel
  // stored blue first has blue in its lowest byte and alpha in its highest.
  EXPECT_EQ(u32_at(*dib, 40), 0x00FF0000u);
  EXPECT_EQ(u32_at(*dib, 44), 0x0000FF00u);
  EXPECT_EQ(u32_at(*dib, 48), 0x000000FFu);
  EXPECT_EQ(u32_at(*dib, 52), 0xFF000000u);
  EXPECT_EQ(u32_at(*dib, 56), 0x73524742u);
  EXPECT_EQ(u32_at(*dib, 108), 4u);  // LCS_GM_IMAGES
  for (size_t at : {24u, 28u, 32u, 36u, 112u, 116u, 120u}) EXPECT_EQ(u32_at(*dib, at), 0u) << at;
  // The last row comes first.
  EXPECT_EQ(dib->substr(124, 8), std::string("\x0A\x14\x1E\xFF\x00\x00\xC8\xFF", 8));
  // The premultiplied blue 64 at alpha 128 becomes 64 × 255 / 128 = 127.5, rounded to 0x80. The
  // clear pixel loses its 9s, as no colour can be recovered at alpha 0.
  EXPECT_EQ(dib->substr(132, 8), std::string("\x80\x00\x00\x80\x00\x00\x00\x00", 8));
}

// One frame has no width; the other holds 3 bytes where 2 × 2 pixels need 16.
TEST(Dibv5, FramesWithoutPixelsMakeNone) {
  EXPECT_FALSE(dibv5_of_frame(ui::ImageFrame{0, 4, {}}));
  EXPECT_FALSE(dibv5_of_frame(ui::ImageFrame{2, 2, {1, 2, 3}}));
}

TEST(DropFiles, WideNamesAfterTheHeader) {
  const std::string drop = drop_files("/k/a.png");
  // The path has 8 UTF-16 units, and the two NULs make it 10, at two bytes each.
  ASSERT_EQ(drop.size(), 20u + 2 * 10);
  EXPECT_EQ(u32_at(drop, 0), 20u);
  EXPECT_EQ(u32_at(drop, 16), 1u);
  // The length is given because the literal holds NULs, at which a plain C string would end.
  EXPECT_EQ(drop.substr(20, 4), std::string("/\0k\0", 4));
  EXPECT_EQ(drop.substr(drop.size() - 4), std::string(4, '\0'));
}

TEST(ImageBlocks, OrderOfTheFormats) {
  struct Case {
    const char* file;
    bool frames;
    std::vector<std::string> names;
  };
  const ui::ImageFrame frame{1, 1, {1, 2, 3, 255}};
  const std::vector<ui::ImageFrame> frames{frame};
  const std::string x = std::string(kExcludeFromHistory);
  // Standard formats are labelled by their number, 15 for CF_HDROP and 17 for CF_DIBV5, registered
  // ones by name. The cases cover an upper-case extension, a picture without frames, and an
  // extension that merely begins like a GIF's.
  for (const Case& c : {Case{"sticker-love.png", true, {"PNG", "15", "17", x}},
                        Case{"gif-hearts.GIF", true, {"GIF", "image/gif", "15", "17", x}},
                        Case{"sticker-broken.png", false, {"PNG", "15", x}},
                        Case{"odd.gifs", true, {"PNG", "15", "17", x}}}) {
    const auto blocks = image_clipboard_blocks(fs::path("/art") / c.file, "BYTES", c.frames ? &frames : nullptr);
    std::vector<std::string> names;
    for (const ClipboardBlock& b : blocks) names.push_back(b.format.label());
    EXPECT_EQ(names, c.names) << c.file;
    EXPECT_EQ(blocks.front().bytes, "BYTES");
    EXPECT_EQ(blocks.back().bytes, std::string(1, '\0'));
  }
}

// Lends the test a folder, dir_, for the bitmap and the output of the comparison.
class StickerBitmap : public core::testing::ScratchFolder {};

// The bitmap, written out as a .bmp, shows the sticker's own pixels.
TEST_F(StickerBitmap, ReadsBackAsTheSticker) {
#ifdef _WIN32
  GTEST_SKIP() << "ImageMagick reads the bitmap on Linux";
#endif
  const fs::path sticker = fs::path(KIV_ART_PARENT) / "art" / "sticker-love.png";
  auto bytes = core::read_file_bytes(sticker);
  ASSERT_TRUE(bytes.ok());
  auto frames = ui::decode_image_bytes(
      std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()), {});
  ASSERT_TRUE(frames.ok());
  const auto dib = dibv5_of_frame(frames->front());
  ASSERT_TRUE(dib);
  // A file header before the packed bitmap makes a .bmp.
  std::vector<uint8_t> file = {'B', 'M'};
  // The whole file's size: the 14 bytes of this header plus the packed bitmap.
  core::append_u32_le(file, uint32_t(14 + dib->size()));
  core::append_u32_le(file, 0);
  // Where the pixels start, 138 bytes in: they follow the 124-byte bitmap header directly, with no
  // colour table between.
  core::append_u32_le(file, 14 + 124);
  file.insert(file.end(), dib->begin(), dib->end());
  const fs::path bmp = dir_ / "love.bmp";
  core::testing::write(bmp, std::string(file.begin(), file.end()));
  // AE counts the pixels that differ. ImageMagick prints the count to standard error, hence the
  // redirection of stream 2, and "null:" throws the difference picture away.
  const std::string command = "compare -metric AE " + sticker.string() + " " + bmp.string() + " null: 2>" +
                              (dir_ / "diff.txt").string();
  EXPECT_EQ(std::system(command.c_str()), 0);
  // The count must be exactly zero, so a single changed pixel fails the test.
  EXPECT_EQ(core::testing::read(dir_ / "diff.txt"), "0");
}

TEST(SimClipboardPaste, PicturesShowByNameAndSize) {
  sim::SimClipboard clipboard;
  EXPECT_EQ(clipboard.paste_text(), std::nullopt);
  ASSERT_TRUE(clipboard.open());
  (void)clipboard.empty();
  // 3 × 2 pixels of 4 bytes make the 24.
  const ui::ImageFrame frame{3, 2, std::vector<uint8_t>(24, 255)};
  // Passing no frames leaves the bitmap out, so the one added after the loop is the only source of
  // the size. The name can only come from the dropped file's path, as "P" is no real picture.
  for (const ClipboardBlock& b : image_clipboard_blocks("/art/sticker-ok.png", "P", nullptr)) {
    ASSERT_TRUE(clipboard.place(b.format, b.bytes).ok());
  }
  ASSERT_TRUE(clipboard.place(core::kDibV5Format, *dibv5_of_frame(frame)).ok());
  clipboard.close();
  EXPECT_EQ(clipboard.paste_text(), "<sticker-ok.png 3×2>");
  // Windows gives registered formats ids from 0xC000 up, and the simulated clipboard keeps to that
  // range.
  EXPECT_GE(clipboard.find("PNG")->format, 0xC000u);
}

// On Linux the library's clipboard is the host's, reached through the link.
TEST(LinkedClipboard, PlacesAndReadsTheHostsClipboard) {
  // A link with no thread manager attached has no host clipboard to reach, so opening fails.
  EXPECT_FALSE(linked_clipboard(std::make_shared<HostLink>(nullptr))->open());

  const auto manager = ComRef<sim::SimThreadManager>::adopt(sim::SimThreadManager::create());
  const auto link = std::make_shared<HostLink>(nullptr);
  link->attach(static_cast<ThreadManager*>(manager.get()));
  const std::unique_ptr<core::Clipboard> clipboard = linked_clipboard(link);
  manager->clipboard().set_text("আমি");
  ASSERT_TRUE(clipboard->open());
  // The text is three UTF-16 units and is read back with its closing NUL, which makes four; the
  // explicit length keeps that NUL in the expected string.
  EXPECT_EQ(clipboard->text(), std::u16string(u"আমি\0", 4));
  ASSERT_TRUE(clipboard->empty().ok());
  EXPECT_EQ(clipboard->text(), std::nullopt);
  ASSERT_TRUE(clipboard->place(core::kPngFormat, "P").ok());
  ASSERT_TRUE(clipboard->place(core::kDibV5Format, "D").ok());
  clipboard->close();
  // Closing through the link must also close the host's own clipboard, and what was placed must
  // then be found there.
  EXPECT_FALSE(manager->clipboard().is_open());
  EXPECT_GE(manager->clipboard().find("PNG")->format, 0xC000u);
  EXPECT_EQ(manager->clipboard().find(core::kCfDibV5)->bytes, "D");
}

}  // namespace
}  // namespace kiv::tsf
