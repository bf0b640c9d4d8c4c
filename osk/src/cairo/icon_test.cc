/*
 * Builds the icon file in memory and reads it back as a stranger would: the header first, then
 * each directory entry, then the PNG image that the entry points to. Cairo decodes every image
 * through a callback over a string, which proves that offset and length cut out a whole picture.
 * Lengths are checked with ASSERT before the bytes behind them are used.
 */
#include "osk/src/cairo/icon.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/src/testing/scratch_folder.h"
#include "core/src/base/file_io.h"
#include "osk/src/cairo/cairo_handles.h"
#include "ui/src/cairo/pango_text_engine.h"

namespace kiv::osk {
namespace {

// Reads a little-endian number of up to four bytes; the bytes 20 01 give 0x20 + 0x01 * 256 = 288.
// The cast to unsigned char keeps bytes from 0x80 up from being sign-extended.
uint32_t le(const std::string& s, size_t at, size_t bytes) {
  uint32_t v = 0;
  for (size_t i = 0; i < bytes; ++i) v |= uint32_t{static_cast<unsigned char>(s[at + i])} << (8 * i);
  return v;
}

struct Reader {
  const std::string* bytes;
  size_t at;
};

// Cairo wants exactly `length` bytes for each call, so a request past the end is an error and not
// a short read.
cairo_status_t read_png(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<Reader*>(closure);
  if (r->at + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, r->bytes->data() + r->at, length);
  r->at += length;
  return CAIRO_STATUS_SUCCESS;
}

// Seven PNG images of the sizes they claim, each found where the directory
// says; the pictures are written out for a look.
TEST(Icon, IcoFileOfSevenPngSizes) {
  auto text = ui::PangoTextEngine::create();
  ASSERT_TRUE(text) << text.error().detail;
  const core::Result<std::string> file = icon_file(**text);
  ASSERT_TRUE(file) << file.error().detail;
  const std::string& ico = *file;
  // Header and directory take 6 + 7 * 16 = 118 bytes, so the fixed positions read below all exist.
  ASSERT_GE(ico.size(), 6u + 7 * 16);
  EXPECT_EQ(le(ico, 0, 2), 0u);
  EXPECT_EQ(le(ico, 2, 2), 1u);
  ASSERT_EQ(le(ico, 4, 2), 7u);
  const std::filesystem::path dir = core::testing::scratch_folder();
  ASSERT_TRUE(core::replace_file(dir / "kiv-osk.ico", ico).ok());
  for (size_t i = 0; i < 7; ++i) {
    const size_t entry = 6 + 16 * i;
    const int size = kIconSizes[i];
    // The field is a single byte, which cannot hold 256; 0 is written for it.
    EXPECT_EQ(le(ico, entry, 1), size == 256 ? 0u : static_cast<uint32_t>(size));
    EXPECT_EQ(le(ico, entry + 6, 2), 32u);
    const uint32_t length = le(ico, entry + 8, 4), offset = le(ico, entry + 12, 4);
    // Added as size_t, so that a wrong offset near the 32-bit limit cannot wrap round and pass.
    ASSERT_LE(size_t{offset} + length, ico.size());
    const std::string png = ico.substr(offset, length);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    Reader reader{&png, 0};
    CairoSurface image(cairo_image_surface_create_from_png_stream(read_png, &reader));
    ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(image.get()), size);
    EXPECT_EQ(cairo_image_surface_get_height(image.get()), size);
    cairo_surface_write_to_png(image.get(), (dir / ("icon-" + std::to_string(size) + ".png")).c_str());
  }
}

}  // namespace
}  // namespace kiv::osk
