// The text-layout seam: turns a text in a font into a laid-out block that a
// Renderer of the same family can draw, with its measurements.
//
// Implementations: PangoTextEngine (ui/src/cairo, the Linux stand-in),
// DWriteTextEngine (ui/src/win32) and FakeTextEngine (below, for tests whose
// pictures must be exact). An engine is used by one thread only; a thread
// that renders off the UI thread makes its own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/src/geometry.h"
#include "ui/src/scene.h"

namespace kiv::ui {

// The families the layouts ask for, by their Windows names; an engine maps
// them to the fonts it has.
inline constexpr std::string_view kBanglaFamily = "Nirmala UI";
inline constexpr std::string_view kLatinFamily = "Segoe UI";
inline constexpr std::string_view kEmojiFamily = "Segoe UI Emoji";

struct Font {
  std::string_view family;
  std::int32_t weight = 400;
  float size = 0;  // DIPs
  friend bool operator==(const Font&, const Font&) = default;
};

// An engine's laid-out block, opaque to the portable code. Renderers draw the
// layouts of their own engine family and of FakeTextEngine.
class TextLayout {
 public:
  virtual ~TextLayout() = default;
};

struct LaidOutText {
  TextLayoutRef layout;
  float width = 0;     // including trailing white space
  float height = 0;
  float baseline = 0;  // of the first line, from the top
};

// A run of a laid-out text at (x, y) in an item, in colour a (normal) and
// b (selected).
TextRun text_run(const LaidOutText& t, Color a, Color b, float x, float y);

class TextEngine {
 public:
  virtual ~TextEngine() = default;
  // One line (no wrapping; line feeds still break lines), locale bn-BD.
  // None when the engine cannot lay the text out.
  virtual std::optional<LaidOutText> layout(std::string_view text, const Font& font) = 0;
};

// Each scalar value is 0.5 x size wide, lines are 1.25 x size high and the
// baseline lies at 1 x size, whatever the font: layouts and pictures of tests
// come out the same on every machine.
class FakeTextLayout final : public TextLayout {
 public:
  FakeTextLayout(std::u32string text, float size) : text_(std::move(text)), size_(size) {}
  // The boxes that stand for the scalars (white space draws none),
  // relative to the layout's top-left.
  std::vector<RectF> boxes() const;

 private:
  std::u32string text_;
  float size_;
};

class FakeTextEngine final : public TextEngine {
 public:
  std::optional<LaidOutText> layout(std::string_view text, const Font& font) override;
  int calls() const { return calls_; }

 private:
  int calls_ = 0;
};

}  // namespace kiv::ui
