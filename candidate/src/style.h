// The candidate window's looks: what a style is given and what it builds
// (items, selection highlight, content size), and the pieces the five styles
// (styles.h) and the extras strip and tray (strip.h) share: fonts, crown
// colours, row keys, numbered lines.
//
// Used on the UI thread inside build_style. It only builds data and keeps
// no state between calls; laid-out texts come from the canvas's layout
// cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "candidate/src/panel_content.h"
#include "core/src/base/result.h"
#include "core/src/records/suggestions.h"
#include "ui/src/canvas.h"
#include "ui/src/palette.h"
#include "ui/src/scene.h"

namespace kiv::candidate {

class ArtShelf;  // strip.h

enum class StyleTag : std::uint8_t { kGuided = 0, kWhisper = 1, kSpotlight = 2, kPerched = 3, kCards = 4 };

// "whisper", "spotlight", "perched", "cards" by exact bytes; anything else
// is guided.
StyleTag style_tag(std::string_view name);
// "sky", "ink", "leaf", "grape", "coral" by exact bytes; anything else
// (including "navy") is #004A9B.
ui::Color crown_color(std::string_view name);

// The x of a style's first text column in its content, for font size F: the
// window lines it up with the caret, the tray starts 22 DIPs left of it.
float style_anchor(StyleTag style, float F);

// The result of one build: the scene with its highlight and the content
// size (the window adds its margins).
struct CandidateLayout {
  ui::Scene scene;
  float width = 0, height = 0;
};

struct StyleInputs {
  StyleTag style = StyleTag::kGuided;
  bool dark = false;
  std::string_view crown;
  const core::Suggestions* view = nullptr;
  float font_size = 18;
  const PanelContent* strip = nullptr;  // the extras strip, or none
  bool above = false;                   // the window sits above the caret
};

// ---- Pieces shared by the styles and the strip ----

// A laid-out line made of runs placed relative to its top-left.
struct TextBlock {
  float width = 0, height = 0;
  std::vector<ui::TextRun> runs;
};

// The working record of one build. A text that cannot be laid out marks the
// build failed; build_style then gives an error and nothing of it is used.
struct Style {
  ui::Canvas& canvas;
  ui::Palette palette;  // the theme's, with the crown colour in place
  float F;
  std::vector<ui::SceneItem> items;
  bool failed = false;

  ui::Color color(size_t index) const { return palette.colors[index]; }
  // The text, or a single space in its stead; an empty layout (and a failed
  // build) when even that cannot be laid out.
  ui::LaidOutText lay_out(std::string_view text, const ui::Font& font);
};

ui::Font word_font(float F);
ui::Font number_font(float F);
ui::Font roman_font(float F);

inline constexpr ui::Color kWhite{1, 1, 1, 1};
inline constexpr ui::Color kWhiteNumber{1, 1, 1, 0.85f};

// The larger of two values, ignoring one that is not a number.
inline float max_number(float a, float b) { return a != a ? b : (b != b ? a : (a < b ? b : a)); }

using ui::text_run;

// The digits of index + 1 in the candidate-number font.
ui::LaidOutText number_badge(Style& s, size_t index);
// The number and the word of candidate `index`.
TextBlock numbered_line(Style& s, size_t index, std::string_view word, float inset, ui::Color a,
                        ui::Color b, bool selected);
// Two texts side by side on one baseline.
TextBlock paired_line(const ui::LaidOutText& t1, const ui::LaidOutText& t2, float gap, float inset,
                      ui::Color a1, ui::Color b1, ui::Color a2, ui::Color b2);

void push_mascot(Style& s, ui::RectF rect);
void push_text(Style& s, std::string key, const ui::LaidOutText& t, float x, float y, ui::Color color);
void push_bubble(Style& s, ui::RectF rect, ui::ShapeOutline outline, ui::Color fill, ui::Color stroke,
                 float stroke_width);
ui::SceneItem shape_item(std::string key, ui::RectF rect, ui::Paint paint, ui::ShapeOutline outline,
                         std::uint8_t layer);
// The row item of candidate `index`: layer 2, its row action, a staggered
// entrance.
ui::SceneItem row_item(const std::string& row_key, size_t index, ui::RectF rect,
                       std::vector<ui::TextRun> runs);
ui::Entrance row_entrance(size_t index);

// "x", "x#", "x##" for three equal texts: every candidate a key of its own.
std::vector<std::string> row_keys(const std::vector<std::string>& candidates);
// The selected row: 0 for no selection, else bounded by the list.
size_t selection_index(const core::Suggestions& view);

inline constexpr size_t kNoSelection = static_cast<size_t>(-1);

}  // namespace kiv::candidate
