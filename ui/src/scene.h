// Scene items: the flat list of drawable, clickable elements that a layout
// step builds for a pop-up window and that the window animates, hit-tests
// and paints. Items are plain values; the window keys each item's animation
// state by its `key`, so two items of one scene never share a key.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/src/geometry.h"

namespace kiv::ui {

class TextLayout;  // text_engine.h
using TextLayoutRef = std::shared_ptr<const TextLayout>;

// When present on an item that is new in the scene, the item appears after
// `delay` seconds, sliding in from `slide` DIPs below.
struct Entrance {
  double delay = 0;
  float slide = 0;
};

// What a click on an item reports.
struct ClickAction {
  enum Tag : std::uint8_t {
    kToggleDictation = 0,
    kRow = 1,
    kExtrasItem = 2,
    kExtrasTab = 3,
    kExtrasCell = 4,
    kJumpToSection = 5,
    kNone = 255,
  };
  std::uint8_t tag = kNone;
  std::uint8_t small = 0;   // the tab number of kExtrasTab
  std::uint64_t index = 0;  // row, item, cell or section
  friend bool operator==(const ClickAction&, const ClickAction&) = default;
};

struct Paint {
  std::optional<Color> fill;
  std::optional<Color> stroke;
  float stroke_width = 0;
  std::optional<Color> shadow;
};

struct ShapeOutline {
  enum Kind : std::uint8_t { kCallout = 0, kRounded = 1, kPill = 2 };
  std::uint8_t kind = kRounded;
  // Callouts: the pointer sits on the top edge when set, on the left when clear.
  bool flag = false;
  // Rounded: a = corner radius. Callout: a = radius, b = pointer depth,
  // c = pointer position along its edge.
  float a = 0, b = 0, c = 0;
};

// One piece of a text item, placed at (x, y) inside the item's rectangle.
struct TextRun {
  // Emoji text drawn from the bitmap cache instead of a laid-out run.
  std::optional<std::string> emoji;
  float size = 0;  // the emoji's size
  TextLayoutRef layout;
  float width = 0, height = 0, baseline = 0;
  Color color_a, color_b;
  float x = 0, y = 0;
  bool struck = false;  // drawn in red with a line through it
};

struct ShapeContent {
  Paint paint;
  ShapeOutline outline;
};
struct MascotContent {
  Color color;
};
struct TextContent {
  std::vector<TextRun> runs;
};
struct ImageContent {
  std::string path;
};
struct IconContent {
  enum Kind : std::uint8_t { kEmoji = 0, kStickers = 1, kGifs = 2, kKaomoji = 3, kClipboard = 4 };
  TextLayoutRef layout;  // "GIF" and ":-)" for kinds 2 and 3; may be empty
  float width = 0, height = 0;
  Color color_a, color_b;
  std::uint8_t kind = kEmoji;
};

using Content = std::variant<ShapeContent, MascotContent, TextContent, ImageContent, IconContent>;

// The record's content tag: 0 shape without fill, 1 shape with fill,
// 2 mascot, 3 text, 4 image, 5 icon.
std::uint32_t content_tag(const Content& content);

struct SceneItem {
  std::optional<Entrance> entrance;
  std::string key;
  Content content;
  ClickAction action;
  RectF rect;  // target rectangle, relative to the window's content origin
  std::optional<RectF> clip;  // drawing is clipped to it; clicks must fall inside
  bool selected = false;
  std::uint8_t layer = 0;  // drawn by ascending layer
};

// The selection highlight of a window: not an item, drawn under the
// animated rectangle of the item named by `key`.
struct Highlight {
  std::string key;
  Paint paint;
  ShapeOutline outline;
  std::optional<RectF> clip;
};

struct Scene {
  std::vector<SceneItem> items;
  std::optional<Highlight> highlight;
};

bool is_gif_path(std::string_view path);
// Mascots and ".gif" images: the items the software pass redraws per frame.
bool is_animated(const SceneItem& item);

}  // namespace kiv::ui
