/*
 * Copies a layout with its measurements into a TextRun, and gives the fake engine's sizes and
 * boxes by plain arithmetic on the font size.
 */
#include "ui/src/text_engine.h"

#include "core/src/base/utf.h"

namespace kiv::ui {

TextRun text_run(const LaidOutText& t, Color a, Color b, float x, float y) {
  TextRun run;
  run.layout = t.layout;
  run.width = t.width;
  run.height = t.height;
  run.baseline = t.baseline;
  run.color_a = a;
  run.color_b = b;
  run.x = x;
  run.y = y;
  return run;
}

std::vector<RectF> FakeTextLayout::boxes() const {
  std::vector<RectF> boxes;
  const float advance = 0.5f * size_;
  for (size_t i = 0; i < text_.size(); ++i) {
    // Skipped white space still counts in i, so it leaves a gap. At size 20 the scalar at index 2
    // gets x 21, y 5, width 8 and height 15, ending on the baseline at 20.
    if (core::is_unicode_whitespace(text_[i])) continue;
    boxes.push_back({float(i) * advance + 0.05f * size_, 0.25f * size_, 0.4f * size_,
                     0.75f * size_});
  }
  return boxes;
}

std::optional<LaidOutText> FakeTextEngine::layout(std::string_view text, const Font& font) {
  ++calls_;
  std::u32string scalars = core::utf8_to_utf32(text);
  // Measured before scalars is moved from; three scalars at size 20 give 30.
  const float width = 0.5f * font.size * float(scalars.size());
  return LaidOutText{std::make_shared<FakeTextLayout>(std::move(scalars), font.size), width,
                     1.25f * font.size, font.size};
}

}  // namespace kiv::ui
