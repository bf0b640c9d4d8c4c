// Draws the keyboard's own stickers and GIFs into the art folder:
//
//   kiv_art_generator OUT_DIR
//
// writes OUT_DIR/sticker-NAME.png for the 16 stickers (240 x 240, a tile
// with a picture and a Bangla word, transparent around the tile) and
// OUT_DIR/gif-NAME.gif for the 6 GIFs (200 x 150, looping, at most 30
// frames). Everything is drawn here with cairo and pango; the GIFs are
// written with giflib on a fixed colour cube, so the same build always
// writes the same bytes.
#include <gif_lib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "art/motifs.h"
#include "ui/src/cairo/cairo_renderer.h"
#include "ui/src/cairo/pango_text_engine.h"

namespace kiv::art {
namespace {

namespace fs = std::filesystem;

// The sticker layout below uses fixed offsets chosen for this side, so changing it means moving
// the motif and the word too.
constexpr int kStickerSide = 240;
constexpr int kGifWidth = 200;
constexpr int kGifHeight = 150;

struct Sticker {
  std::string_view name;
  // 0xRRGGBB; also handed to the motif, which paints with it where the tile should show through.
  std::uint32_t tile;
  Motif motif;
  std::string_view word;
};

constexpr Sticker kStickers[] = {
    {"love", 0xE5574B, Motif::kHeart, "ভালোবাসা"},
    {"thanks", 0x2E9D6A, Motif::kFlower, "ধন্যবাদ"},
    {"birthday", 0xD9468F, Motif::kCake, "শুভ জন্মদিন"},
    {"laugh", 0xF2A516, Motif::kLaugh, "হা হা হা"},
    {"happy", 0xF0B323, Motif::kSmile, "খুশি"},
    {"ok", 0x3478C6, Motif::kCheck, "ঠিক আছে"},
    {"hello", 0x19A2B4, Motif::kWave, "হ্যালো"},
    {"salam", 0x23845B, Motif::kMoon, "সালাম"},
    {"sad", 0x5B6FA8, Motif::kSad, "মন খারাপ"},
    {"angry", 0xC8402E, Motif::kAngry, "রাগ করেছি"},
    {"sorry", 0x8C62B8, Motif::kSad, "দুঃখিত"},
    {"tea", 0x9A5B34, Motif::kCup, "চা খাবে?"},
    {"congrats", 0xE07A1F, Motif::kStar, "অভিনন্দন"},
    {"goodnight", 0x283C78, Motif::kMoon, "শুভ রাত্রি"},
    {"eid", 0x1F7A63, Motif::kMoon, "ঈদ মোবারক"},
    {"bd", 0x0C6B47, Motif::kFlag, "বাংলাদেশ"},
};

struct Gif {
  std::string_view name;
  std::uint32_t background;
  GifScene scene;
  int frames;
  // In hundredths of a second, GIF's own unit: 16 frames of 6 make a loop of 0.96 s.
  int centiseconds;  // a frame's delay
};

constexpr Gif kGifs[] = {
    {"laugh", 0xFFF3D6, GifScene::kLaugh, 16, 6},
    {"hearts", 0xFFE4E8, GifScene::kHearts, 24, 5},
    {"thanks", 0xE3F5EA, GifScene::kThanks, 20, 6},
    {"party", 0xEDE6FF, GifScene::kParty, 24, 5},
    {"rain", 0xDCE8F5, GifScene::kRain, 18, 6},
    {"wave", 0xE0F4F7, GifScene::kWave, 20, 6},
};

bool write_sticker(ui::PangoTextEngine& text, const Sticker& s, const fs::path& path) {
  ui::CairoRenderer r;
  if (!r.begin_frame(kStickerSide, kStickerSide, 1)) return false;
  const float side = kStickerSide;
  // The shadow goes first, 2 to the right of the tile and 6 below it. It ends at (230, 234),
  // inside the 240 square.
  r.fill_rounded_rect({10, 14, side - 20, side - 20}, 36, ui::rgb_hex(0x000000, 0.18f));
  r.fill_rounded_rect({8, 8, side - 20, side - 20}, 36, ui::rgb_hex(s.tile));
  // The tile spans 8 to 228, so its middle is 118, which is side / 2 - 2. At radius 58 the motif
  // takes about y 34 to 150, above the word.
  draw_motif(r, s.motif, {side / 2 - 2, 92}, 58, s.tile);
  if (const auto laid = text.layout(s.word, {ui::kBanglaFamily, 700, 28})) {
    // Centres the word on the same 118: a width of 100 gives x 68 and ends at 168.
    const float x = (side - 4 - laid->width) / 2;
    r.draw_text(*laid->layout, {x, 170 - laid->height / 2}, ui::rgb_hex(0xFFFFFF));
  }
  if (!r.end_frame()) return false;
  const ui::PixelView px = r.pixels();
  // Copies the pixels as one run of 240 * 240 * 4 bytes, which relies on rows without padding;
  // put_frame goes row by row instead.
  const auto saved = ui::write_png(path, {kStickerSide, kStickerSide,
                                          {px.data, px.data + kStickerSide * kStickerSide * 4}});
  if (!saved.ok()) std::fprintf(stderr, "kiv_art_generator: %s\n", saved.error().detail.c_str());
  return saved.ok();
}

// The 6 x 6 x 6 colour cube: a pixel's nearest entry is found per channel.
ColorMapObject* cube_palette() {
  // giflib takes only powers of two as a map size, so the 216 cube colours are padded to 256.
  ColorMapObject* map = GifMakeMapObject(256, nullptr);
  if (!map) return nullptr;
  for (int i = 0; i < 256; ++i) {
    // The last 40 entries repeat entry 215, white; cube_index never returns them.
    const int c = i < 216 ? i : 215;
    // Red is the high digit in base 6, blue the low one. Entry 100 is 2, 4, 4, so (102, 204, 204).
    // cube_index must keep the same order.
    map->Colors[i] = {GifByteType((c / 36) * 51), GifByteType((c / 6 % 6) * 51), GifByteType((c % 6) * 51)};
  }
  return map;
}

int cube_index(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // Rounds to the nearest of the levels 0 to 5, which are 51 apart: 25 gives 0, 26 gives 1 and 255
  // gives 5.
  auto level = [](std::uint8_t v) { return (v * 5 + 127) / 255; };
  return level(r) * 36 + level(g) * 6 + level(b);
}

bool put_loop(GifFileType* gif) {
  // Spelled as single characters to leave out the terminating NUL: sizeof is then 11, the length
  // an application block must have.
  static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kForever[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kNetscape, kNetscape) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kForever, kForever) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool put_frame(GifFileType* gif, const ui::PixelView& px, int delay) {
  GraphicsControlBlock control{};
  // Every frame covers the whole canvas, so nothing has to be cleared between frames.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType ext[4];
  const size_t ext_size = EGifGCBToExtension(&control, ext);
  // A graphics control block applies to the image after it, so it must be written before the image
  // descriptor.
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(ext_size), ext) != GIF_OK) return false;
  // No local colour map: the indices below refer to the palette given with the screen descriptor.
  if (EGifPutImageDesc(gif, 0, 0, kGifWidth, kGifHeight, false, nullptr) != GIF_OK) return false;
  std::vector<GifPixelType> line(kGifWidth);
  for (int y = 0; y < kGifHeight; ++y) {
    const std::uint8_t* p = px.row(y);
    // The renderer's bytes lie as blue, green, red, alpha, so red is p[2].
    for (int x = 0; x < kGifWidth; ++x, p += 4) line[x] = GifPixelType(cube_index(p[2], p[1], p[0]));
    if (EGifPutLine(gif, line.data(), kGifWidth) != GIF_OK) return false;
  }
  return true;
}

// Writes the screen descriptor, the loop extension and then the frames, the order the format
// needs. After a failure `ok` skips the remaining steps, but control still reaches the cleanup at
// the end.
bool write_gif(ui::PangoTextEngine& text, const Gif& g, const fs::path& path) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  if (!gif) return false;
  ColorMapObject* palette = cube_palette();
  bool ok = palette && EGifPutScreenDesc(gif, kGifWidth, kGifHeight, 8, 0, palette) == GIF_OK;
  EGifSetGifVersion(gif, true);
  ok = ok && put_loop(gif);
  for (int frame = 0; ok && frame < g.frames; ++frame) {
    ui::CairoRenderer r;
    ok = r.begin_frame(kGifWidth, kGifHeight, 1);
    if (!ok) break;
    r.fill_rounded_rect({0, 0, float(kGifWidth), float(kGifHeight)}, 0, ui::rgb_hex(g.background));
    // The phase runs from 0 to (frames - 1) / frames. It stops short of 1, which looks like 0 and
    // would show the same picture twice at the seam.
    draw_scene(r, text, g.scene, float(frame) / float(g.frames), {float(kGifWidth), float(kGifHeight)});
    ok = r.end_frame() && put_frame(gif, r.pixels(), g.centiseconds);
  }
  // giflib made its own copy for the screen descriptor, so this one is still ours to free.
  if (palette) GifFreeMapObject(palette);
  // Closing writes the file's trailer and frees `gif`, so its failure also fails the file, and it
  // must run on every path from here.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  return ok;
}

}  // namespace
}  // namespace kiv::art

// Exits with 2 on wrong usage and 1 at the first failure, leaving the files already written in
// place. One text engine serves all the pictures.
int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 2) {
    std::fprintf(stderr, "usage: kiv_art_generator OUT_DIR\n");
    return 2;
  }
  const fs::path out = argv[1];
  std::error_code error;
  fs::create_directories(out, error);
  if (error) {
    std::fprintf(stderr, "kiv_art_generator: %s: %s\n", out.c_str(), error.message().c_str());
    return 1;
  }
  auto text = kiv::ui::PangoTextEngine::create();
  if (!text.ok()) {
    std::fprintf(stderr, "kiv_art_generator: %s\n", text.error().detail.c_str());
    return 1;
  }
  for (const auto& sticker : kiv::art::kStickers) {
    const fs::path path = out / ("sticker-" + std::string(sticker.name) + ".png");
    if (!kiv::art::write_sticker(**text, sticker, path)) {
      std::fprintf(stderr, "kiv_art_generator: %s could not be drawn\n", path.c_str());
      return 1;
    }
  }
  for (const auto& gif : kiv::art::kGifs) {
    const fs::path path = out / ("gif-" + std::string(gif.name) + ".gif");
    if (!kiv::art::write_gif(**text, gif, path)) {
      std::fprintf(stderr, "kiv_art_generator: %s could not be written\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
