/*
 * Builds scenes from measured text and paints them through an AnimatedWindow. candidate_list()
 * measures all its texts before it places a row, because the bubble and the rows take their width
 * from the widest one. show() puts a layout into a window, and paint_still() does so at time 0,
 * paints once at time 10 and returns the picture its presenter kept.
 */
#include "ui/tools/demo_scenes.h"

#include <algorithm>
#include <string>

#include "core/src/testing/fake_clock.h"

namespace kiv::ui::demo {

namespace {

SceneItem text_item(std::string key, std::vector<TextRun> runs, RectF rect) {
  SceneItem item;
  item.key = std::move(key);
  item.content = TextContent{std::move(runs)};
  item.rect = rect;
  item.layer = 2;
  return item;
}

LaidOutText must_layout(Canvas& canvas, const std::string& text, const Font& font) {
  // Without a layout from the canvas a default LaidOutText stands in, so callers need no branch.
  auto laid = canvas.layout_text_or_space(text, font);
  return laid ? *laid : LaidOutText{};
}

}  // namespace

Layout candidate_list(Canvas& canvas, const Palette& palette, const std::string& roman,
                      std::span<const std::string> words, size_t selected, float F,
                      const Color& crown, std::span<const size_t> struck) {
  const auto& c = palette.colors;
  Layout out;
  const float C = 2.1f * F;
  SceneItem mascot;
  mascot.key = "crown";
  mascot.content = MascotContent{crown};
  mascot.rect = {0, 6, C, C};
  mascot.layer = 3;
  out.scene.items.push_back(mascot);

  // A measured row, kept until the common width is known.
  struct Line {
    std::vector<TextRun> runs;
    float width, height;
  };
  std::vector<Line> lines;
  const float inset = 0.18f * F, K = 0.7f * F;
  for (size_t i = 0; i < words.size(); ++i) {
    const LaidOutText number =
        must_layout(canvas, std::to_string(i + 1), {kLatinFamily, 700, std::max(0.6f * F, 10.0f)});
    const LaidOutText word = must_layout(canvas, words[i], {kBanglaFamily, 400, F});
    const float h = 2 * inset + std::max(number.height, word.height);
    // The width is the word's start at K + 20, the word, and 10 free on its right.
    Line line{{}, word.width + K + 30, h};
    // The number is centred in a column K wide that starts 10 into the row. With F = 18, K is
    // 12.6, so a number 6.6 wide starts at 13 and the word at 32.6.
    line.runs.push_back(text_run(number, c[7], c[10], (K - number.width) / 2 + 10, (h - number.height) / 2));
    line.runs.push_back(text_run(word, c[5], c[10], K + 20, (h - word.height) / 2));
    if (std::find(struck.begin(), struck.end(), i) != struck.end()) line.runs.back().struck = true;
    lines.push_back(std::move(line));
  }
  const LaidOutText roman_text =
      must_layout(canvas, roman, {kLatinFamily, 500, std::max(0.58f * F, 10.0f)});
  // The 10 added here and the 30 below leave 10 free on the right of the roman text, which starts
  // 30 into the bubble.
  float widest = roman_text.width + 10;
  for (const Line& l : lines) widest = std::max(widest, l.width);
  // A row starts 20 into the bubble and ends 10 before its right edge, hence the 30. Short words
  // still get a bubble 7 F wide, 126 at F = 18.
  const float Wc = std::max(7 * F, widest + 30), x0 = C + 8;
  float y = 10;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The key is made from the word, and the highlight below must build the same string to name
    // its row.
    SceneItem row = text_item("row:" + words[i], lines[i].runs, {x0 + 20, y, Wc - 30, lines[i].height});
    row.action = {ClickAction::kRow, 0, i};
    // The first value grows by 0.04 a row and stops at 0.24 from the seventh row on.
    row.entrance = Entrance{double(std::min<size_t>(i, 6)) * 0.04, 5};
    row.selected = i == selected;
    out.scene.items.push_back(std::move(row));
    y += lines[i].height + 4;
  }
  // Starts at the left edge of the rows' number column: 20 to the row and 10 inside it.
  out.scene.items.push_back(
      text_item("roman", {text_run(roman_text, c[7], c[7], 0, 0)},
                {x0 + 30, y + 2, roman_text.width, roman_text.height}));
  const float Hb = y + 2 + roman_text.height + 10;
  SceneItem bubble;
  bubble.key = "bubble";
  bubble.content = ShapeContent{{c[3], c[4], 2, std::nullopt},
                                {ShapeOutline::kCallout, false, 12, 12, 1.05f * F + 6}};
  bubble.rect = {x0, 0, Wc, Hb};
  out.scene.items.push_back(bubble);
  // An index past the last word means no selection: no row is marked and the scene has no
  // highlight.
  if (selected < words.size()) {
    out.scene.highlight = Highlight{"row:" + words[selected], {c[9], c[0], 2, c[0]},
                                    {ShapeOutline::kRounded, false, 10, 0, 0}, std::nullopt};
  }
  // The crown starts at 6 and is C high, so with few rows it can reach below the bubble.
  out.content = {x0 + Wc, std::max(Hb, C + 6)};
  return out;
}

Layout items(std::vector<SceneItem> list, SizeF content) { return {{std::move(list), std::nullopt}, content}; }

void show(AnimatedWindow& w, const Layout& layout, float scale, bool dark, double now) {
  w.scale = scale;
  w.dark = dark;
  w.work_area = {0, 0, 1920, 1080};
  w.anchor = {100, 100, 102, 120};
  // The margin is added on both sides, as the layout's content size leaves it out.
  update_scene(w, layout.scene, layout.content.w + 2 * kWindowMargin,
               layout.content.h + 2 * kWindowMargin, now, true, false);
}

ImageFrame paint_still(Canvas& canvas, const Layout& layout, float scale, bool dark) {
  AnimatedWindow w;
  show(w, layout, scale, dark, 0);
  LastFramePresenter presenter;
  core::testing::FakeMonotonicClock stopwatch;  // stands still: no paint looks slow
  (void)paint_window(w, canvas, presenter, stopwatch, 10);
  return presenter.composed();
}

}  // namespace kiv::ui::demo
