/*
 * Checks the engine against real fonts: which family Pango picked, how many glyphs shaping gave,
 * and how the measurements behave. The fixture makes a new engine for each test, and shape reads a
 * layout back through Pango's own runs. The last test needs no fixture, since it expects create to
 * fail.
 */
#include "ui/src/cairo/pango_text_engine.h"

#include <gtest/gtest.h>

namespace kiv::ui {
namespace {

struct Shaped {
  int glyphs = 0;
  std::string family;
};

// Reads the first line only. Glyphs are summed over its runs, but the family is that of the first
// run, after any font fallback, so it can differ from the one asked for. laid must hold a
// PangoTextLayout, since the cast's result is used directly.
Shaped shape(const LaidOutText& laid) {
  const auto* layout = dynamic_cast<const PangoTextLayout*>(laid.layout.get());
  Shaped out;
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout->layout(), 0);
  for (GSList* l = line->runs; l; l = l->next) {
    const auto* run = static_cast<PangoGlyphItem*>(l->data);
    out.glyphs += run->glyphs->num_glyphs;
    if (out.family.empty()) {
      PangoFontDescription* d = pango_font_describe(run->item->analysis.font);
      out.family = pango_font_description_get_family(d);
      // The name belongs to d, so it is copied into out before this.
      pango_font_description_free(d);
    }
  }
  return out;
}

struct PangoEngine : ::testing::Test {
  void SetUp() override {
    auto made = PangoTextEngine::create();
    // A fatal failure here keeps the test body from running with an empty engine.
    ASSERT_TRUE(made) << made.error().detail;
    engine = std::move(*made);
  }
  LaidOutText layout(std::string_view text, std::string_view family = kBanglaFamily,
                     float size = 20) {
    auto laid = engine->layout(text, {family, 400, size});
    // EXPECT, since ASSERT returns without a value and cannot stand in a function that returns
    // one.
    EXPECT_TRUE(laid);
    return laid.value_or(LaidOutText{});
  }
  std::unique_ptr<PangoTextEngine> engine;
};

TEST_F(PangoEngine, MapsTheWindowsFamiliesToNotoFonts) {
  EXPECT_EQ(shape(layout("বাংলা")).family, "Noto Sans Bengali");
  EXPECT_EQ(shape(layout("Kiv", kLatinFamily)).family, "Noto Sans");
  EXPECT_EQ(shape(layout("😀", kEmojiFamily)).family, "Noto Color Emoji");
}

TEST_F(PangoEngine, KaomojiShapesGetAGlyphAndEmojiStayColour) {
  // The shapes that only Symbols2 has, in the kaomoji cells' family.
  for (const char* sign : {"\u25e0", "\u25e1", "\u25d5", "\u25d6", "\u25d7", "\u25cd", "\u25bf", "\u2727"}) {
    const LaidOutText laid = layout(sign, kLatinFamily, 14);
    const auto* pango = dynamic_cast<const PangoTextLayout*>(laid.layout.get());
    ASSERT_TRUE(pango);
    EXPECT_EQ(pango_layout_get_unknown_glyphs_count(pango->layout()), 0) << sign;
    EXPECT_EQ(shape(laid).family, "Noto Sans Symbols2") << sign;
  }
  // Symbols2 draws these too, as plain pictographs: colour emoji come first.
  for (const char* emoji : {"\u2764\ufe0f", "\u2764", "\u2b50", "\u270c\ufe0f"}) {
    EXPECT_EQ(shape(layout(emoji, kLatinFamily, 14)).family, "Noto Color Emoji") << emoji;
  }
}

TEST_F(PangoEngine, ShapesConjunctsAndVowelSigns) {
  // ক + ্ + ষ join into one conjunct glyph; ি goes before its consonant.
  EXPECT_EQ(shape(layout("ক্ষ")).glyphs, 1);
  const LaidOutText ki = layout("কি");
  EXPECT_EQ(shape(ki).glyphs, 2);
  EXPECT_LT(layout("ক্ষ").width, layout("ক").width + layout("ষ").width);
}

TEST_F(PangoEngine, MeasuresTrailingSpaceAndTheFirstBaseline) {
  const LaidOutText word = layout("Kiv", kLatinFamily), spaced = layout("Kiv  ", kLatinFamily);
  // Two spaces at 20 pixels; ink extents would give both texts the same width.
  EXPECT_GT(spaced.width, word.width + 5);
  EXPECT_GT(word.baseline, 0);
  EXPECT_LT(word.baseline, word.height);
  EXPECT_NEAR(layout("Kiv", kLatinFamily, 40).width, 2 * word.width, 0.5);  // unhinted
  // 0xff occurs in no valid UTF-8, so this text takes the replacement path.
  EXPECT_TRUE(engine->layout("\xff broken", {kLatinFamily, 400, 12}));
  EXPECT_FALSE(engine->layout("x", {kLatinFamily, 400, 0}));
}

TEST(PangoEngineSetup, AMissingFontFileIsAnError) {
  const auto made = PangoTextEngine::create("/nonexistent/fonts.conf");
  ASSERT_FALSE(made);
  EXPECT_NE(made.error().detail.find("/nonexistent/fonts.conf"), std::string::npos);
}

}  // namespace
}  // namespace kiv::ui
