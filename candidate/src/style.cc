/*
 * Turns style and crown names into values and supplies the pieces that the style builders assemble
 * into scene items. Texts pass through Style::lay_out, the helpers place the results in TextBlocks
 * or SceneItems, and the push functions append to the shared Style::items. Layers rather than push
 * order separate the kinds of item: bubble 0, texts and rows 2, mascot 3. row_keys and
 * selection_index run before a builder does, since highlights and row items refer to candidates by
 * those keys.
 */
#include "candidate/src/style.h"

#include <algorithm>
#include <unordered_set>


namespace kiv::candidate {

StyleTag style_tag(std::string_view name) {
  if (name == "whisper") return StyleTag::kWhisper;
  if (name == "spotlight") return StyleTag::kSpotlight;
  if (name == "perched") return StyleTag::kPerched;
  if (name == "cards") return StyleTag::kCards;
  return StyleTag::kGuided;
}

ui::Color crown_color(std::string_view name) {
  if (name == "sky") return ui::rgb_hex(0x4FB8F0);
  if (name == "ink") return ui::rgb_hex(0x1A1A1A);
  if (name == "leaf") return ui::rgb_hex(0x2E9E5B);
  if (name == "grape") return ui::rgb_hex(0x7B4FD6);
  if (name == "coral") return ui::rgb_hex(0xE5574B);
  return ui::rgb_hex(0x004A9B);
}

// Each offset repeats an x that a builder in styles.cc computes itself, so the two must change
// together. For guided at F = 18 this gives 75.8, the same as C + 8 + 30 in build_guided, where
// the roman text starts.
float style_anchor(StyleTag style, float F) {
  switch (style) {
    case StyleTag::kWhisper: return 1.6f * F + 32;
    case StyleTag::kSpotlight: return 2.3f * F + 32;
    case StyleTag::kPerched: return 18;
    case StyleTag::kCards: return 2 * F + 30;
    case StyleTag::kGuided: break;
  }
  return 2.1f * F + 38;
}

// The failed flag is set here and not cleared, so one bad text fails the whole build even if later
// ones succeed. Callers carry on with the empty layout without checking, because build_style tests
// the flag once at the end.
ui::LaidOutText Style::lay_out(std::string_view text, const ui::Font& font) {
  auto laid = canvas.layout_text_or_space(text, font);
  if (!laid) {
    failed = true;
    return {};
  }
  return *laid;
}

ui::Font word_font(float F) { return {ui::kBanglaFamily, 400, F}; }
// The floor of 10 keeps small digits readable: F = 18 gives 10.8, while F = 14 would give 8.4 and
// is raised to 10.
ui::Font number_font(float F) { return {ui::kLatinFamily, 700, std::max(0.6f * F, 10.0f)}; }
ui::Font roman_font(float F) { return {ui::kLatinFamily, 500, std::max(0.58f * F, 10.0f)}; }

ui::LaidOutText number_badge(Style& s, size_t index) {
  return s.lay_out(std::to_string(index + 1), number_font(s.F));
}

TextBlock numbered_line(Style& s, size_t index, std::string_view word, float inset, ui::Color a,
                        ui::Color b, bool selected) {
  const ui::LaidOutText number = number_badge(s, index);
  const ui::LaidOutText text = s.lay_out(word, word_font(s.F));
  // K is a number column of fixed width, so words line up whatever digits precede them. At F = 18
  // it is 12.6, the word starts at 32.6, and 10 remains free on its right.
  const float K = 0.7f * s.F;
  TextBlock block;
  block.height = 2 * inset + max_number(number.height, text.height);
  block.width = text.width + K + 30;
  // The number goes first and the word last; finish_rows relies on this when it strikes the last
  // run.
  block.runs.push_back(text_run(number, s.color(7), selected ? kWhiteNumber : s.color(10),
                                (K - number.width) / 2 + 10, (block.height - number.height) / 2));
  block.runs.push_back(text_run(text, a, b, K + 20, (block.height - text.height) / 2));
  return block;
}

TextBlock paired_line(const ui::LaidOutText& t1, const ui::LaidOutText& t2, float gap, float inset,
                      ui::Color a1, ui::Color b1, ui::Color a2, ui::Color b2) {
  // m is the shared baseline's depth below the inset. With baselines 15 and 20 it is 20, so the
  // first text moves down by 5.
  const float m = t2.baseline != t2.baseline ? t1.baseline : max_number(t1.baseline, t2.baseline);
  TextBlock block;
  block.runs.push_back(text_run(t1, a1, b1, gap, inset + m - t1.baseline));
  block.runs.push_back(text_run(t2, a2, b2, t1.width + gap + 4, inset + m - t2.baseline));
  block.width = t1.width + t2.width + 2 * gap + 4;
  // Parts above and below the baseline are maximised separately, so the line can be taller than
  // either text: 18 above from one and 12 below from the other make 30.
  block.height = 2 * inset + m + max_number(t1.height - t1.baseline, t2.height - t2.baseline);
  return block;
}

void push_mascot(Style& s, ui::RectF rect) {
  ui::SceneItem item;
  item.key = "crown";
  item.content = ui::MascotContent{s.color(2)};
  item.rect = rect;
  item.layer = 3;
  s.items.push_back(std::move(item));
}

void push_text(Style& s, std::string key, const ui::LaidOutText& t, float x, float y, ui::Color color) {
  ui::SceneItem item;
  item.key = std::move(key);
  item.content = ui::TextContent{{text_run(t, color, color, 0, 0)}};
  item.rect = {x, y, t.width, t.height};
  item.layer = 2;
  s.items.push_back(std::move(item));
}

ui::SceneItem shape_item(std::string key, ui::RectF rect, ui::Paint paint, ui::ShapeOutline outline,
                         std::uint8_t layer) {
  ui::SceneItem item;
  item.key = std::move(key);
  item.content = ui::ShapeContent{paint, outline};
  item.rect = rect;
  item.layer = layer;
  return item;
}

void push_bubble(Style& s, ui::RectF rect, ui::ShapeOutline outline, ui::Color fill, ui::Color stroke,
                 float stroke_width) {
  s.items.push_back(shape_item("bubble", rect, {fill, stroke, stroke_width, std::nullopt}, outline, 0));
}

// The first value grows by 0.04 per row and stops at index 6, so long lists do not wait ever
// longer: index 3 gives 0.12, index 6 and beyond 0.24.
ui::Entrance row_entrance(size_t index) {
  return {double(std::min<size_t>(index, 6)) * 0.04, 5};
}

ui::SceneItem row_item(const std::string& row_key, size_t index, ui::RectF rect,
                       std::vector<ui::TextRun> runs) {
  ui::SceneItem item;
  item.entrance = row_entrance(index);
  // The "row:" prefix must match the one in StyleBuild::highlight_row, or the highlight would name
  // no item.
  item.key = "row:" + row_key;
  item.content = ui::TextContent{std::move(runs)};
  item.action = {ui::ClickAction::kRow, 0, index};
  item.rect = rect;
  item.layer = 2;
  return item;
}

std::vector<std::string> row_keys(const std::vector<std::string>& candidates) {
  std::vector<std::string> keys;
  std::unordered_set<std::string> given;
  keys.reserve(candidates.size());
  for (const std::string& text : candidates) {
    // Marks are added until the key is unused, which also covers a candidate that already ends in
    // one: for "x#", "x", "x" the third tries "x" and "x#" and settles on "x##".
    std::string key = text;
    while (given.contains(key)) key.push_back('#');
    given.insert(key);
    keys.push_back(std::move(key));
  }
  return keys;
}

size_t selection_index(const core::Suggestions& view) {
  // This test must precede the clamp, because kNoSelection is the largest size_t and would
  // otherwise select the last row. An empty list also gives 0, which is no valid index, so callers
  // compare the result with the count.
  if (view.selected_index == kNoSelection) return 0;
  const size_t last = view.candidates.empty() ? 0 : view.candidates.size() - 1;
  return std::min(view.selected_index, last);
}

}  // namespace kiv::candidate
