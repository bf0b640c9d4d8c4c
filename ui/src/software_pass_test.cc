/*
 * Checks a 16-bit shadow blur against a float one, a reused shadow cache against a new one, and
 * the drawing of animated pictures over a saved frame. The inputs are small planes and surfaces
 * built in memory, so expected bytes, rows and pixel counts can be worked out by hand. The cache
 * tests rely on carried state: one ShadowCache lives through several calls, and its counters tell
 * how much was blurred again. The SoftwarePass tests need a begun frame and a saved idle frame
 * before draw_scene changes the surface, which they read back through the renderer kept by the
 * fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>

#include "ui/src/shadow.h"
#include "ui/src/software_pass.h"
#include "ui/src/testing/recording_renderer.h"
#include "ui/src/testing/reference_shadow.h"
#include "ui/src/testing/scenes.h"

namespace kiv::ui {
namespace {

using testing::RecordingRenderer;

// A plane of alpha bytes with cards, soft edges and noise.
std::vector<std::uint8_t> busy_alpha(std::int32_t w, std::int32_t h, unsigned seed) {
  // A fixed seed and a fixed row order give the same plane on each run, so a failure can be
  // repeated.
  std::mt19937 random(seed);
  std::vector<std::uint8_t> alpha(size_t(w) * h, 0);
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      std::uint8_t& a = alpha[size_t(y) * w + x];
      if (x > w / 5 && x < w * 3 / 5 && y > h / 6 && y < h * 4 / 5) a = 255;
      // The second number is drawn only when the first is a multiple of 7. Changing the loop order
      // or this condition changes the whole plane after that point.
      if (random() % 7 == 0) a = std::uint8_t(random());
    }
  }
  return alpha;
}

// The float blur of the old shadow: three box blurs each way.
std::vector<float> float_blur(const std::vector<std::uint8_t>& alpha, std::int32_t w, std::int32_t h,
                              std::int32_t r) {
  std::vector<float> a(alpha.size()), b(alpha.size());
  for (size_t i = 0; i < a.size(); ++i) a[i] = alpha[i] / 255.0f;
  for (int pass = 0; pass < 3; ++pass) {
    // The rows go from a to b and the columns back from b to a, so each pass ends in a, which is
    // why a is returned.
    testing::reference_box_blur(a.data(), b.data(), w, h, r, true);
    testing::reference_box_blur(b.data(), a.data(), w, h, r, false);
  }
  return a;
}

TEST(ShadowBlur, StaysWithinHalfALevelOfTheFloatBlur) {
  // The last case has a window of 2 x 30 + 1 = 61 values over rows of 40, so the blur must cope
  // with a window wider than the plane.
  for (const auto& [w, h, r] : {std::tuple{61, 37, 1}, {61, 37, 3}, {90, 70, 10}, {40, 200, 30}}) {
    const std::vector<std::uint8_t> alpha = busy_alpha(w, h, unsigned(r));
    std::vector<std::uint16_t> blurred(alpha.size());
    ShadowScratch scratch;
    blur_alpha(alpha.data(), w, h, r, {0, 0, w, h}, blurred.data(), scratch);
    const std::vector<float> reference = float_blur(alpha, w, h, r);
    // Blurred values are integers on a scale that depends on the radius. Dividing by the full
    // value brings them to 0..1 like the reference, and times 255 makes the error count in alpha
    // levels.
    const float full = shadow_full_value(r);
    float worst = 0;
    for (size_t i = 0; i < alpha.size(); ++i) {
      worst = std::max(worst, std::abs(blurred[i] / full - reference[i]) * 255);
    }
    EXPECT_LT(worst, 0.5f) << w << "x" << h << " r" << r;
  }
}

TEST(ShadowBlur, APartGivesExactlyTheValuesOfTheWhole) {
  const std::int32_t w = 97, h = 83, r = 6;
  const std::vector<std::uint8_t> alpha = busy_alpha(w, h, 3);
  ShadowScratch scratch;
  std::vector<std::uint16_t> whole(alpha.size());
  blur_alpha(alpha.data(), w, h, r, {0, 0, w, h}, whole.data(), scratch);
  // The parts include single pixels, strips along the edges, one that overhangs the plane, clipped
  // from {-5, -5, 200, 9} to {0, 0, 97, 9}, and one of no width, for which nothing may be written.
  const PixelRect parts[] = {{0, 0, 1, 1},     {40, 30, 41, 31}, {0, 0, 20, 83},   {77, 60, 97, 83},
                             {10, 50, 90, 53}, {30, 5, 36, 80},  {-5, -5, 200, 9}, {50, 20, 50, 40}};
  for (const PixelRect& part : parts) {
    // The 7 marks untouched values: blur_alpha must write inside the clipped part and nowhere
    // else. The scratch is shared by the calls, so what an earlier part left in it must not show
    // in a later one.
    std::vector<std::uint16_t> out(alpha.size(), 7);
    blur_alpha(alpha.data(), w, h, r, part, out.data(), scratch);
    const PixelRect in = intersect(part, {0, 0, w, h});
    for (std::int32_t y = 0; y < h; ++y) {
      for (std::int32_t x = 0; x < w; ++x) {
        const bool inside = x >= in.left && x < in.right && y >= in.top && y < in.bottom;
        const size_t i = size_t(y) * w + x;
        ASSERT_EQ(out[i], inside ? whole[i] : 7) << part.left << "," << part.top << " at " << x << "," << y;
      }
    }
  }
}

// A surface with one opaque pixel row across it.
std::vector<std::uint8_t> line_surface(std::int32_t w, std::int32_t h, std::int32_t row) {
  std::vector<std::uint8_t> px(size_t(w) * h * 4, 0);
  for (std::int32_t x = 0; x < w; ++x) {
    for (int k = 0; k < 4; ++k) px[(size_t(row) * w + x) * 4 + k] = 255;
  }
  return px;
}

// Three box blurs of radius 2 reach 6 rows. The line at row 20 moves to 23, so its shadow covers
// rows 17 to 29, and rows 16 and 30 stay 0. At the far ends the weight is 1/125, about 2 levels of
// 255, still enough to be seen as more than 0.
TEST(DropShadow, ALineCastsAShadowThreeRadiiEachSideMovedDown) {
  const std::int32_t w = 40, h = 60, row = 20, radius = 2, offset = 3;
  std::vector<std::uint8_t> px = line_surface(w, h, row);
  ShadowCache cache;
  shadow_whole_surface(cache, {px.data(), w, h}, radius, offset, 1.0f);
  // The middle column is 20 pixels from the left edge, further than the blur reaches, so the ends
  // of the line do not weaken the values read here.
  const auto alpha = [&](std::int32_t y) { return px[(size_t(y) * w + w / 2) * 4 + 3]; };
  const std::int32_t centre = row + offset;
  EXPECT_EQ(alpha(centre - 3 * radius - 1), 0);
  EXPECT_GT(alpha(centre - 3 * radius), 0);
  EXPECT_GT(alpha(centre + 3 * radius), 0);
  EXPECT_EQ(alpha(centre + 3 * radius + 1), 0);
  EXPECT_GT(alpha(centre), alpha(centre + 2));
  EXPECT_EQ(alpha(row), 255);
  EXPECT_EQ(px[(size_t(centre) * w + w / 2) * 4], 0);  // colour stays: the shadow is black

  // With opacity 0 the pixels must stay as they were and the cache must end up not valid, although
  // the call before had used it.
  std::vector<std::uint8_t> untouched = line_surface(w, h, row);
  shadow_whole_surface(cache, {untouched.data(), w, h}, radius, offset, 0.0f);
  EXPECT_EQ(untouched, line_surface(w, h, row));
  EXPECT_FALSE(cache.valid);
}

// A window of w x h: an opaque card with a half-covered rim inside
// `card`, and a selection band of another colour across `band` rows.
std::vector<std::uint8_t> card_surface(std::int32_t w, std::int32_t h, const PixelRect& card,
                                       std::int32_t band_top, std::int32_t band_bottom) {
  std::vector<std::uint8_t> px(size_t(w) * h * 4, 0);
  for (std::int32_t y = card.top; y < card.bottom; ++y) {
    for (std::int32_t x = card.left; x < card.right; ++x) {
      const bool rim = y == card.top || x == card.left || y == card.bottom - 1 || x == card.right - 1;
      const std::uint8_t a = rim ? 128 : 255;
      // The band changes colour but never alpha, so moving it must not cause a new blur. Colours
      // stay at or below alpha, as premultiplied pixels need: a rim pixel is 64, 42, 0, 128
      // outside the band and 128, 0, 0, 128 in it.
      const bool band = y >= band_top && y < band_bottom;
      std::uint8_t* p = &px[(size_t(y) * w + x) * 4];
      p[0] = band ? a : a / 2, p[1] = band ? 0 : a / 3, p[2] = 0, p[3] = a;
    }
  }
  return px;
}

TEST(ShadowWholeSurface, BlursAgainOnlyAsFarAsTheChangedAlphaReaches) {
  const std::int32_t w = 70, h = 50;
  struct Step {
    const char* what;
    std::int32_t width;  // of the surface
    PixelRect card;
    std::int32_t band, radius, offset;
    float opacity;
    bool forget;
    std::uint64_t blurs;           // made so far
    std::uint64_t blurred_pixels;  // by this step
  };
  const std::uint64_t all = std::uint64_t(w) * h, wider = std::uint64_t(w + 1) * h;
  // The steps build on each other through the one cache, so their order matters. For the narrower
  // outline, columns 42 to 68 and rows 0 to 48 are blurred, 27 x 49 pixels: the reach of 9 is
  // three times the radius, cut off at the top edge. A new radius or surface size blurs the whole
  // plane.
  const Step steps[] = {
      {"first frame", w, {8, 6, 60, 40}, 10, 3, 2, 0.45f, false, 1, all},
      {"selection moves", w, {8, 6, 60, 40}, 20, 3, 2, 0.45f, false, 1, 0},
      {"offset and opacity", w, {8, 6, 60, 40}, 20, 3, 4, 0.14f, false, 1, 0},
      // Columns 51 to 59 of rows 6 to 39 changed: they reach 9 further.
      {"outline narrows", w, {8, 6, 52, 40}, 20, 3, 4, 0.14f, false, 2, 27 * 49},
      // Columns 8 to 51 of rows 39 and 40: 0 to 60 of rows 30 to 49.
      {"one rim pixel", w, {8, 6, 52, 41}, 20, 3, 4, 0.14f, false, 3, 61 * 20},
      {"radius", w, {8, 6, 52, 41}, 20, 5, 4, 0.14f, false, 4, all},
      {"wider surface, same card", w + 1, {8, 6, 52, 41}, 20, 5, 4, 0.14f, false, 5, wider},
      {"hidden and shown", w + 1, {8, 6, 52, 41}, 20, 5, 4, 0.14f, true, 6, wider},
  };
  ShadowCache cache;
  for (const Step& s : steps) {
    // Dropping the validity forces a whole blur even though the card, radius and size are those of
    // the step before.
    if (s.forget) cache.valid = false;
    std::vector<std::uint8_t> cached = card_surface(s.width, h, s.card, s.band, s.band + 8);
    std::vector<std::uint8_t> fresh = cached;
    const std::uint64_t pixels_before = cache.blurred_pixels;
    shadow_whole_surface(cache, {cached.data(), s.width, h}, s.radius, s.offset, s.opacity);
    // A new cache has nothing to reuse, so its picture is the yardstick: a partial blur must give
    // the very same bytes.
    ShadowCache new_cache;
    shadow_whole_surface(new_cache, {fresh.data(), s.width, h}, s.radius, s.offset, s.opacity);
    EXPECT_EQ(cached, fresh) << s.what;
    EXPECT_EQ(cache.blurs, s.blurs) << s.what;
    EXPECT_EQ(cache.blurred_pixels - pixels_before, s.blurred_pixels) << s.what;
  }
}

struct SoftwarePass : ::testing::Test {
  // Members are made in the order they are declared, so renderer already points to its object when
  // canvas takes ownership of it. The raw pointer stays for reading pixels and must not be deleted
  // here. text and glyphs also come before canvas, and so outlive it.
  SoftwarePass() : canvas(std::unique_ptr<Renderer>(renderer), text, glyphs) {}
  // A surface of w x h whose saved idle frame is `idle`.
  void set_up(std::int32_t w, std::int32_t h, const std::vector<std::uint8_t>& idle) {
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(canvas.begin_frame(w, h, 1));
    ASSERT_TRUE(canvas.end_frame());
    canvas.software().idle_frame = ImageFrame{std::uint32_t(w), std::uint32_t(h), idle};
  }
  std::vector<std::uint8_t> surface() {
    const PixelView px = renderer->pixels();
    return {px.data, px.data + size_t(px.width) * px.height * 4};
  }
  RecordingRenderer* renderer = new RecordingRenderer;
  FakeTextEngine text;
  testing::TableGlyphSource glyphs;
  Canvas canvas;
};

TEST_F(SoftwarePass, DoesNothingWithoutASurfaceOrASavedFrame) {
  draw_scene(canvas, {}, std::nullopt, 0.5f);  // no surface yet
  ASSERT_TRUE(canvas.begin_frame(4, 4, 1));
  const std::vector<std::uint8_t> before = surface();
  draw_scene(canvas, {}, std::nullopt, 0.5f);
  EXPECT_EQ(surface(), before);
}

TEST_F(SoftwarePass, BlendsFramesOverTheSavedFrame) {
  std::vector<std::uint8_t> idle(4 * 2 * 4);
  for (size_t i = 0; i < idle.size(); i += 4) idle[i] = 200, idle[i + 3] = 255;  // blue
  set_up(4, 2, idle);
  // Pixel 0 transparent, pixel 1 opaque red, pixel 2 half-covered green.
  auto frames = std::make_shared<std::vector<ImageFrame>>();
  // Over blue 200, the half-covered pixel keeps 200 x 127 / 255, about 100, of the blue and adds
  // its own 64 of green without scaling, since it is premultiplied.
  frames->push_back({3, 1, {0, 0, 0, 0, 0, 0, 255, 255, 0, 64, 0, 128}});
  glyphs.table["gif-x.gif"] = frames;
  const AnimatedEntry entries[] = {AnimatedImage{"gif-x.gif", {0, 0, 3, 1}, 0, std::nullopt}};
  draw_scene(canvas, entries, std::nullopt, 0);
  const std::vector<std::uint8_t> px = surface();
  EXPECT_EQ((std::vector<std::uint8_t>(px.begin(), px.begin() + 12)),
            (std::vector<std::uint8_t>{200, 0, 0, 255, 0, 0, 255, 255, 100, 64, 0, 255}));
  // A row is 4 x 4 = 16 bytes, so byte 16 starts the row that the picture does not touch.
  EXPECT_EQ((std::vector<std::uint8_t>(px.begin() + 16, px.end())),
            (std::vector<std::uint8_t>(idle.begin() + 16, idle.end())));  // the second row
}

TEST_F(SoftwarePass, RedoingTheShadowInPartsMatchesTheWhole) {
  const std::int32_t w = 80, h = 60;
  std::vector<std::uint8_t> idle(size_t(w) * h * 4, 0);
  for (std::int32_t y = 10; y < 50; ++y) {
    for (std::int32_t x = 10; x < 70; ++x) idle[(size_t(y) * w + x) * 4 + 3] = 255;
  }
  // The picture is translucent and overhangs the card's corner. Blending it again without first
  // restoring the saved frame would raise alpha 200 to about 243 there, so the comparison would
  // fail.
  glyphs.table["gif-x.gif"] = testing::solid_frames(1, 12, 12, {0, 0, 200, 200});
  const AnimatedEntry entries[] = {AnimatedImage{"gif-x.gif", {60, 40, 12, 12}, 0, std::nullopt}};
  set_up(w, h, idle);
  draw_scene(canvas, entries, std::nullopt, 0.45f);  // everywhere: builds the alpha plane
  const std::vector<std::uint8_t> whole = surface();
  ASSERT_TRUE(canvas.software().shadow.valid);
  // The damage holds the whole picture, 60 to 72 by 40 to 52, and cuts through the card and its
  // shadow, so a seam at its border would show.
  const std::vector<PixelRect> damage = {{40, 20, 80, 60}};
  draw_scene(canvas, entries, damage, 0.45f);
  EXPECT_EQ(surface(), whole);
}

TEST_F(SoftwarePass, MascotBoxesArePaddedAndImagesWaitForTheirFrames) {
  ASSERT_TRUE(canvas.begin_frame(200, 200, 1.5f));
  const PixelRect everywhere[] = {{0, 0, 300, 300}};
  const AnimatedEntry mascot[] = {AnimatedMascot{{20, 20, 50, 50}, {0, 0.3f, 0.6f, 1}, {}}};
  std::span<const AnimatedEntry> rest = mascot;
  // The call takes the entries it has dealt with off the front of rest, so rest must be set again
  // before each further call.
  const auto draw = next_animated_draw(canvas, rest, everywhere);
  ASSERT_TRUE(draw);
  EXPECT_TRUE(rest.empty());
  EXPECT_EQ(canvas.mascot().mask->width, 75u);
  // Pad 0.2 x 50 + 4 = 14 DIPs: 21 pixels each side.
  EXPECT_EQ(draw->x, 30 - 21);
  EXPECT_EQ(draw->y, 30 - 21);
  EXPECT_EQ(draw->frames->front().width, 75u + 42);
  // The padded box spans pixels 9 to 126 both ways and misses this damage, so there is nothing to
  // draw.
  const PixelRect elsewhere[] = {{150, 150, 160, 160}};
  rest = mascot;
  EXPECT_FALSE(next_animated_draw(canvas, rest, elsewhere));

  // Without frames there is nothing to draw yet, but the request for them must have been made.
  glyphs.answer_at_once = false;
  const AnimatedEntry pending[] = {AnimatedImage{"gif-late.gif", {0, 0, 20, 20}, 0, std::nullopt}};
  rest = pending;
  EXPECT_FALSE(next_animated_draw(canvas, rest, everywhere));
  EXPECT_EQ(glyphs.requests.back().first, "gif-late.gif");
}

}  // namespace
}  // namespace kiv::ui
