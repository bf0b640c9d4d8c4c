// kiv-draw demo OUT_DIR [--scale S]: writes PNGs of what the pop-up windows
// draw, through the same drawing, software pass and shadow as the windows,
// with cairo, pango and the Noto fonts: both callouts, a pill, the five tab
// icons, a struck word, emoji, a sticker, the mascot in two crown colours
// and the frames of a candidate list's show transition.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/src/testing/fake_clock.h"
#include "ui/src/cairo/cairo_glyph_renderer.h"
#include "ui/src/cairo/cairo_renderer.h"
#include "ui/src/cairo/pango_text_engine.h"
#include "ui/tools/demo_scenes.h"

namespace {

using namespace kiv::ui;
namespace fs = std::filesystem;

// Returns 2 so that main can end with "return usage()"; 2 marks a bad command line, while run_demo
// returns 1 for a failure to set up or write.
int usage() {
  std::fprintf(stderr, "usage: kiv-draw demo OUT_DIR [--scale S]\n");
  return 2;
}

// Reports a failed write and returns false instead of exiting, so one bad picture does not stop
// the rest. Written paths go to stdout and errors to stderr, which keeps stdout a plain list of
// the files produced.
bool save(const fs::path& path, const ImageFrame& frame) {
  if (auto status = write_png(path, frame); !status.ok()) {
    std::fprintf(stderr, "kiv-draw: %s\n", status.error().detail.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

// Backgrounds keep the default layer 0 and pills pass 1, while text() uses 2, so a label stays
// above the shape it sits on.
SceneItem shape(std::string key, RectF rect, Paint paint, ShapeOutline outline, std::uint8_t layer = 0) {
  SceneItem item;
  item.key = std::move(key);
  item.content = ShapeContent{paint, outline};
  item.rect = rect;
  item.layer = layer;
  return item;
}

// The text is laid out first because the item's rectangle takes its size from the result; the
// caller gives only the top left corner. Both run colours are set to the same value, so the word
// has a single colour.
SceneItem text(Canvas& canvas, std::string key, const std::string& s, const Font& font, Color color,
               PointF at) {
  const LaidOutText t = *canvas.layout_text_or_space(s, font);
  TextRun run;
  run.layout = t.layout;
  run.width = t.width;
  run.height = t.height;
  run.baseline = t.baseline;
  run.color_a = run.color_b = color;
  SceneItem item;
  item.key = std::move(key);
  item.content = TextContent{{run}};
  item.rect = {at.x, at.y, t.width, t.height};
  item.layer = 2;
  return item;
}

// A sticker of our own, 200 x 100 pixels, drawn and written as a PNG for the
// image pipeline to decode, scale and draw.
bool write_sticker(TextEngine& engine, const fs::path& path) {
  // A scale of 1 makes one unit one pixel, which the fixed 200 x 100 size of the copy below
  // depends on.
  CairoRenderer r;
  if (!r.begin_frame(200, 100, 1)) return false;
  r.fill_rounded_rect({4, 4, 192, 92}, 22, rgb_hex(0xE5574B));
  r.stroke_rounded_rect({4, 4, 192, 92}, 22, rgb_hex(0xFFFFFF), 4);
  // The word is centred on (100, 50): a layout 120 wide starts at x = 40. If the layout fails, the
  // sticker is still written, just without its word.
  const auto laid = engine.layout("শুভেচ্ছা", {kBanglaFamily, 700, 40});
  if (laid) r.draw_text(*laid->layout, {100 - laid->width / 2, 50 - laid->height / 2}, rgb_hex(0xFFFFFF));
  if (!r.end_frame()) return false;
  const PixelView px = r.pixels();
  // Copies 200 * 100 * 4 = 80000 bytes, four per pixel, taking the rows as 800 bytes each with no
  // padding between them.
  ImageFrame frame{200, 100, {px.data, px.data + 200 * 100 * 4}};
  // run_demo creates only the output directory itself, so the art directory below it has to be
  // made here before the write.
  fs::create_directories(path.parent_path());
  return save(path, frame);
}

int run_demo(const fs::path& out, float scale) {
  fs::create_directories(out);
  auto engine = PangoTextEngine::create();
  // A second engine, because this one is moved into the glyph renderer while the first stays here
  // for the canvas and the sticker.
  auto glyph_engine = PangoTextEngine::create();
  if (!engine || !glyph_engine) {
    // Picks the engine that failed: if the first is good, the error must be in the second. When
    // both failed, the first one's error is shown.
    std::fprintf(stderr, "kiv-draw: %s\n", (engine ? glyph_engine : engine).error().detail.c_str());
    return 1;
  }
  CairoGlyphRenderer glyphs(std::move(*glyph_engine), out);
  SyncGlyphSource source(glyphs);
  Canvas canvas(std::make_unique<CairoRenderer>(), **engine, source);
  const Palette light = palette_for_theme(false), dark = palette_for_theme(true);
  const auto& c = light.colors;
  const Font word{kBanglaFamily, 400, 18};
  // Gathered with &=, which does not short-circuit, so each picture is still attempted after an
  // earlier one fails.
  bool ok = true;

  ok &= save(out / "callout-left.png",
             demo::paint_still(canvas, demo::items({shape("b", {0, 0, 220, 64}, {c[3], c[4], 2, std::nullopt},
                                                          {ShapeOutline::kCallout, false, 12, 12, 24}),
                                                    text(canvas, "t", "আমার সোনার বাংলা", word, c[5], {26, 18})},
                                                   {220, 64}),
                               scale, false));
  ok &= save(out / "callout-top.png",
             demo::paint_still(canvas, demo::items({shape("b", {0, 0, 220, 76}, {rgb_hex(0x0A2140), rgb_hex(0x1D3A5C), 1, std::nullopt},
                                                          {ShapeOutline::kCallout, true, 14, 12, 40}),
                                                    text(canvas, "t", "স্বপ্ন ক্ষমা রাষ্ট্র", word, rgb_hex(0xFFFFFF), {18, 30})},
                                                   {220, 76}),
                               scale, true));
  ok &= save(out / "pill.png",
             demo::paint_still(canvas, demo::items({shape("p", {0, 0, 150, 36}, {c[0], std::nullopt, 0, std::nullopt},
                                                          {ShapeOutline::kPill, false, 0, 0, 0}, 1),
                                                    text(canvas, "t", "শুভেচ্ছা", word, rgb_hex(0xFFFFFF), {38, 5})},
                                                   {150, 36}),
                               scale, false));

  std::vector<SceneItem> icons;
  for (std::uint8_t kind = 0; kind < 5; ++kind) {
    SceneItem item;
    item.key = "icon" + std::to_string(kind);
    IconContent icon{nullptr, 0, 0, c[1], rgb_hex(0xFFFFFF), kind};
    // These two kinds carry a text label, laid out here; the others keep a null layout and zero
    // size. The tests against 2 choose between the two labels and must stay in step with kGifs.
    if (kind == IconContent::kGifs || kind == IconContent::kKaomoji) {
      const auto t = *canvas.layout_text_or_space(kind == 2 ? "GIF" : ":-)",
                                                  {kLatinFamily, kind == 2 ? 900 : 800, kind == 2 ? 9.0f : 13.0f});
      icon.layout = t.layout;
      icon.width = t.width;
      icon.height = t.height;
    }
    item.content = icon;
    // Each icon is a 30 unit box with a margin of 3 in a cell 36 wide: kind 1 starts at x = 39,
    // and five cells fill the 180 wide picture.
    item.rect = {float(kind) * 36 + 3, 3, 30, 30};
    item.selected = kind == 1;
    item.layer = 2;
    icons.push_back(item);
    // The pill reuses the selected icon's rectangle. It is pushed after the icon, so it relies on
    // its layer, 1 against 2, to lie behind it.
    if (kind == 1) icons.push_back(shape("pill", item.rect, {c[0], std::nullopt, 0, std::nullopt}, {ShapeOutline::kRounded, false, 8, 0, 0}, 1));
  }
  ok &= save(out / "icons.png", demo::paint_still(canvas, demo::items(icons, {180, 36}), scale, false));

  const std::string words[] = {"পরীক্ষা", "পরিক্ষা", "পরীক্ষায়"};
  // Indexes into words count from zero, so this strikes the second word.
  const size_t struck[] = {1};
  ok &= save(out / "struck.png",
             demo::paint_still(canvas, demo::candidate_list(canvas, light, "porikkha", words, 0, 18,
                                                            rgb_hex(0x004A9B), struck),
                               scale, false));

  SceneItem emoji;
  emoji.key = "emoji";
  TextContent runs;
  // Advances 40 per emoji, placing the runs at 0, 40, 80, 120 and 160; it ends at 200, which then
  // serves as the width of the item and the picture.
  float x = 0;
  for (const char* e : {"😂", "❤️", "🙏", "🇧🇩", "🎉"}) {
    TextRun r;
    r.emoji = e;
    r.size = 28;
    r.x = x;
    runs.runs.push_back(r);
    x += 40;
  }
  emoji.content = runs;
  emoji.rect = {0, 0, x, 40};
  emoji.layer = 2;
  ok &= save(out / "emoji.png", demo::paint_still(canvas, demo::items({emoji}, {x, 40}), scale, false));

  // Must come before the sticker is painted, since the item below names the file and holds no
  // pixels.
  if (!write_sticker(**engine, out / "art" / "sticker-hello.png")) ok = false;
  SceneItem sticker;
  sticker.key = "sticker";
  sticker.content = ImageContent{"sticker-hello.png"};
  sticker.rect = {0, 0, 120, 56};
  sticker.layer = 2;
  ok &= save(out / "sticker.png", demo::paint_still(canvas, demo::items({sticker}, {120, 56}), scale, false));

  for (const auto& [name, crown] : {std::pair{"navy", rgb_hex(0x004A9B)}, {"coral", rgb_hex(0xE5574B)}}) {
    SceneItem mascot;
    mascot.key = "crown";
    mascot.content = MascotContent{crown};
    mascot.rect = {10, 10, 80, 80};
    mascot.layer = 3;
    ok &= save(out / (std::string("mascot-") + name + ".png"),
               demo::paint_still(canvas, demo::items({mascot}, {100, 100}), scale, false));
  }

  // The show transition of a candidate list, frame by frame.
  const std::string list[] = {"বাংলা", "বাংলায়", "বাংলাদেশ", "বাংলার", "বাঙালি"};
  const demo::Layout layout = demo::candidate_list(canvas, dark, "bangla", list, 0, 18, rgb_hex(0x2E9E5B));
  AnimatedWindow w;
  demo::show(w, layout, scale, true, 0);
  LastFramePresenter presenter;
  kiv::core::testing::FakeMonotonicClock stopwatch;  // stands still: no paint looks slow
  // Thirteen frames, at times 0 to 0.6 in steps of 0.05: show-03.png is the window at 0.15. The
  // same window is painted throughout, so the frames must run in order, each saved before the next
  // paint.
  for (int frame = 0; frame <= 12; ++frame) {
    (void)paint_window(w, canvas, presenter, stopwatch, frame * 0.05);
    char name[32];
    std::snprintf(name, sizeof name, "show-%02d.png", frame);
    ok &= save(out / name, presenter.composed());
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The count is tested first, so argv[1] and argv[2] exist wherever they are read.
  if (argc < 3 || std::string(argv[1]) != "demo") return usage();
  float scale = 1;
  for (int i = 3; i < argc; ++i) {
    // A trailing --scale with no value fails this test and ends in the usage message. If the
    // option is repeated, the last value wins.
    if (std::string(argv[i]) == "--scale" && i + 1 < argc) {
      char* end = nullptr;
      scale = std::strtof(argv[++i], &end);
      // A non-zero *end rejects trailing characters, as in "2x". An empty value parses as 0 and
      // fails the range. The range is written as a negated test so that NaN, for which both
      // comparisons are false, is rejected too.
      if (!end || *end || !(scale >= 0.5f && scale <= 4)) {
        std::fprintf(stderr, "kiv-draw: the scale is a number from 0.5 to 4\n");
        return 2;
      }
    } else {
      return usage();
    }
  }
  return run_demo(argv[2], scale);
}
