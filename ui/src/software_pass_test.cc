#include <gtest/gtest.h>

#include <random>

#include "ui/src/software_pass.h"
#include "ui/src/testing/recording_renderer.h"
#include "ui/src/testing/scenes.h"

namespace kiv::ui {
namespace {

using testing::RecordingRenderer;

TEST(BoxBlur, IsTheMeanOfTheWindowWithZerosOutside) {
  std::mt19937 random(7);
  const std::int32_t w = 23, h = 9;
  std::vector<float> source(size_t(w) * h), target(source.size());
  for (float& v : source) v = float(random() % 1000) / 1000.0f;
  for (const bool horizontal : {true, false}) {
    for (const std::int32_t r : {1, 3, 30}) {
      box_blur(source.data(), target.data(), w, h, r, horizontal);
      for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
          double sum = 0;
          for (std::int32_t k = -r; k <= r; ++k) {
            const std::int32_t xx = horizontal ? x + k : x, yy = horizontal ? y : y + k;
            if (xx >= 0 && xx < w && yy >= 0 && yy < h) sum += source[size_t(yy) * w + xx];
          }
          ASSERT_NEAR(target[size_t(y) * w + x], sum / (2 * r + 1), 1e-5) << x << "," << y;
        }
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

TEST(DropShadow, ALineCastsAShadowThreeRadiiEachSideMovedDown) {
  const std::int32_t w = 40, h = 60, row = 20, radius = 2, offset = 3;
  std::vector<std::uint8_t> px = line_surface(w, h, row);
  std::vector<float> a, b;
  drop_shadow({px.data(), w, h}, radius, offset, 1.0f, a, b);
  const auto alpha = [&](std::int32_t y) { return px[(size_t(y) * w + w / 2) * 4 + 3]; };
  const std::int32_t centre = row + offset;
  EXPECT_EQ(alpha(centre - 3 * radius - 1), 0);
  EXPECT_GT(alpha(centre - 3 * radius), 0);
  EXPECT_GT(alpha(centre + 3 * radius), 0);
  EXPECT_EQ(alpha(centre + 3 * radius + 1), 0);
  EXPECT_GT(alpha(centre), alpha(centre + 2));
  EXPECT_EQ(alpha(row), 255);
  EXPECT_EQ(px[(size_t(centre) * w + w / 2) * 4], 0);  // colour stays: the shadow is black

  std::vector<std::uint8_t> untouched = line_surface(w, h, row);
  drop_shadow({untouched.data(), w, h}, radius, offset, 0.0f, a, b);
  EXPECT_EQ(untouched, line_surface(w, h, row));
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
      const bool band = y >= band_top && y < band_bottom;
      std::uint8_t* p = &px[(size_t(y) * w + x) * 4];
      p[0] = band ? a : a / 2, p[1] = band ? 0 : a / 3, p[2] = 0, p[3] = a;
    }
  }
  return px;
}

TEST(ShadowWholeSurface, ReusesTheBlurOnlyWhileTheAlphaSizeAndRadiusStay) {
  const std::int32_t w = 70, h = 50;
  struct Step {
    const char* what;
    std::int32_t width;  // of the surface
    PixelRect card;
    std::int32_t band, radius, offset;
    float opacity;
    bool forget;
    std::uint64_t blurs;  // made so far
  };
  const Step steps[] = {
      {"first frame", w, {8, 6, 60, 40}, 10, 3, 2, 0.45f, false, 1},
      {"selection moves", w, {8, 6, 60, 40}, 20, 3, 2, 0.45f, false, 1},
      {"offset and opacity", w, {8, 6, 60, 40}, 20, 3, 4, 0.14f, false, 1},
      {"outline narrows", w, {8, 6, 52, 40}, 20, 3, 4, 0.14f, false, 2},
      {"one rim pixel", w, {8, 6, 52, 41}, 20, 3, 4, 0.14f, false, 3},
      {"radius", w, {8, 6, 52, 41}, 20, 5, 4, 0.14f, false, 4},
      {"wider surface, same card", w + 1, {8, 6, 52, 41}, 20, 5, 4, 0.14f, false, 5},
      {"hidden and shown", w + 1, {8, 6, 52, 41}, 20, 5, 4, 0.14f, true, 6},
  };
  SoftwareSurface soft;
  std::vector<float> a, b;
  for (const Step& s : steps) {
    if (s.forget) soft.shadow.valid = false;
    std::vector<std::uint8_t> cached = card_surface(s.width, h, s.card, s.band, s.band + 8);
    std::vector<std::uint8_t> fresh = cached;
    shadow_whole_surface(soft, {cached.data(), s.width, h}, s.radius, s.offset, s.opacity);
    drop_shadow({fresh.data(), s.width, h}, float(s.radius), s.offset, s.opacity, a, b);
    EXPECT_EQ(cached, fresh) << s.what;
    EXPECT_EQ(soft.shadow.blurs, s.blurs) << s.what;
  }
  // Without a shadow the plane is still filled and the kept blur stays.
  std::vector<std::uint8_t> plain = card_surface(w, h, {0, 0, 10, 10}, 0, 0);
  const std::vector<std::uint8_t> before = plain;
  shadow_whole_surface(soft, {plain.data(), w, h}, 5, 4, 0);
  EXPECT_EQ(plain, before);
  EXPECT_EQ(soft.alpha[0], 128 / 255.0f);
  EXPECT_EQ(soft.alpha[size_t(w) * 5 + 5], 1.0f);
  std::vector<std::uint8_t> again = card_surface(w + 1, h, {8, 6, 52, 41}, 30, 38);
  shadow_whole_surface(soft, {again.data(), w + 1, h}, 5, 4, 0.14f);
  EXPECT_EQ(soft.shadow.blurs, 6u);
}

struct SoftwarePass : ::testing::Test {
  SoftwarePass() : canvas(std::unique_ptr<Renderer>(renderer), text, glyphs) {}
  // A surface of w x h whose saved idle frame is `idle`.
  void set_up(std::int32_t w, std::int32_t h, const std::vector<std::uint8_t>& idle) {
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
  frames->push_back({3, 1, {0, 0, 0, 0, 0, 0, 255, 255, 0, 64, 0, 128}});
  glyphs.table["gif-x.gif"] = frames;
  const AnimatedEntry entries[] = {AnimatedImage{"gif-x.gif", {0, 0, 3, 1}, 0, std::nullopt}};
  draw_scene(canvas, entries, std::nullopt, 0);
  const std::vector<std::uint8_t> px = surface();
  EXPECT_EQ((std::vector<std::uint8_t>(px.begin(), px.begin() + 12)),
            (std::vector<std::uint8_t>{200, 0, 0, 255, 0, 0, 255, 255, 100, 64, 0, 255}));
  EXPECT_EQ((std::vector<std::uint8_t>(px.begin() + 16, px.end())),
            (std::vector<std::uint8_t>(idle.begin() + 16, idle.end())));  // the second row
}

TEST_F(SoftwarePass, RedoingTheShadowInPartsMatchesTheWhole) {
  const std::int32_t w = 80, h = 60;
  std::vector<std::uint8_t> idle(size_t(w) * h * 4, 0);
  for (std::int32_t y = 10; y < 50; ++y) {
    for (std::int32_t x = 10; x < 70; ++x) idle[(size_t(y) * w + x) * 4 + 3] = 255;
  }
  glyphs.table["gif-x.gif"] = testing::solid_frames(1, 12, 12, {0, 0, 200, 200});
  const AnimatedEntry entries[] = {AnimatedImage{"gif-x.gif", {60, 40, 12, 12}, 0, std::nullopt}};
  set_up(w, h, idle);
  draw_scene(canvas, entries, std::nullopt, 0.45f);  // everywhere: builds the alpha plane
  const std::vector<std::uint8_t> whole = surface();
  ASSERT_TRUE(canvas.software().alpha_valid);
  const std::vector<PixelRect> damage = {{40, 20, 80, 60}};
  draw_scene(canvas, entries, damage, 0.45f);
  EXPECT_EQ(surface(), whole);
}

TEST_F(SoftwarePass, MascotBoxesArePaddedAndImagesWaitForTheirFrames) {
  ASSERT_TRUE(canvas.begin_frame(200, 200, 1.5f));
  const PixelRect everywhere[] = {{0, 0, 300, 300}};
  const AnimatedEntry mascot[] = {AnimatedMascot{{20, 20, 50, 50}, {0, 0.3f, 0.6f, 1}, {}}};
  std::span<const AnimatedEntry> rest = mascot;
  const auto draw = next_animated_draw(canvas, rest, everywhere);
  ASSERT_TRUE(draw);
  EXPECT_TRUE(rest.empty());
  EXPECT_EQ(canvas.mascot().mask->width, 75u);
  // Pad 0.2 x 50 + 4 = 14 DIPs: 21 pixels each side.
  EXPECT_EQ(draw->x, 30 - 21);
  EXPECT_EQ(draw->y, 30 - 21);
  EXPECT_EQ(draw->frames->front().width, 75u + 42);
  const PixelRect elsewhere[] = {{150, 150, 160, 160}};
  rest = mascot;
  EXPECT_FALSE(next_animated_draw(canvas, rest, elsewhere));

  glyphs.answer_at_once = false;
  const AnimatedEntry pending[] = {AnimatedImage{"gif-late.gif", {0, 0, 20, 20}, 0, std::nullopt}};
  rest = pending;
  EXPECT_FALSE(next_animated_draw(canvas, rest, everywhere));
  EXPECT_EQ(glyphs.requests.back().first, "gif-late.gif");
}

}  // namespace
}  // namespace kiv::ui
