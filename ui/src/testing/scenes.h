// For tests: scene items in a line each, and a glyph source whose results
// a test sets up.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/src/glyph_source.h"
#include "ui/src/scene.h"

namespace kiv::ui::testing {

// The base of the other two makers, which swap the content afterwards: a white rounded shape, with
// key, rect and layer set in this one place.
inline SceneItem item(std::string key, RectF rect, std::uint8_t layer = 2) {
  SceneItem i;
  i.key = std::move(key);
  i.rect = rect;
  i.layer = layer;
  i.content = ShapeContent{{Color{1, 1, 1, 1}, std::nullopt, 0, std::nullopt},
                           {ShapeOutline::kRounded, false, 0, 0, 0}};
  return i;
}

inline SceneItem mascot_item(std::string key, RectF rect) {
  SceneItem i = item(std::move(key), rect, 3);
  i.content = MascotContent{Color{0, 0.29f, 0.61f, 1}};
  return i;
}

inline SceneItem image_item(std::string key, std::string path, RectF rect) {
  SceneItem i = item(std::move(key), rect);
  i.content = ImageContent{std::move(path)};
  return i;
}

// Frames of one colour, w x h pixels.
inline FrameList solid_frames(size_t count, std::uint32_t w, std::uint32_t h,
                              std::array<std::uint8_t, 4> bgra = {0, 0, 255, 255}) {
  auto frames = std::make_shared<std::vector<ImageFrame>>();
  for (size_t n = 0; n < count; ++n) {
    ImageFrame f{w, h, {}};
    // Appends one 4-byte pixel at a time, so 2 x 3 pixels give 24 bytes with no row padding;
    // size_t(w) keeps the product from wrapping at 32 bits.
    for (size_t i = 0; i < size_t(w) * h; ++i) f.pixels.insert(f.pixels.end(), bgra.begin(), bgra.end());
    frames->push_back(std::move(f));
  }
  return frames;
}

// Answers requests from a table of prepared results; counts the requests.
class TableGlyphSource final : public GlyphSource {
 public:
  // Hands a result over once: it is erased here, so a second take of the same key and size gives
  // nullopt until another request fills it.
  std::optional<GlyphResult> take(std::string_view key, std::uint32_t size) override {
    const auto it = ready_.find({std::string(key), size});
    if (it == ready_.end()) return std::nullopt;
    GlyphResult r = it->second;
    ready_.erase(it);
    return r;
  }
  // Records the request whether or not it gets an answer. The table is looked up by key alone, so
  // one entry serves every size, but the answer is stored under key and size. The waiter is kept,
  // not called.
  void request(std::string_view key, std::uint32_t size, Waiter waiter) override {
    requests.push_back({std::string(key), size});
    last_waiter = waiter;
    const auto it = table.find(std::string(key));
    if (answer_at_once && it != table.end()) ready_[{std::string(key), size}] = {it->second};
  }
  std::map<std::string, FrameList> table;  // key -> frames (empty list = failure)
  // While false, requests get no result; turning it on later does not answer earlier ones.
  bool answer_at_once = true;
  std::vector<std::pair<std::string, std::uint32_t>> requests;
  Waiter last_waiter = kNoWaiter;

 private:
  std::map<std::pair<std::string, std::uint32_t>, GlyphResult> ready_;
};

}  // namespace kiv::ui::testing
