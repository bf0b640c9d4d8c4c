// The per-window drawing state: the renderer and its surface, the text
// layout cache, the bitmap cache of glyphs and images, the mascot's mask and
// tinted bitmaps, and the software pass's saved frame and kept shadow.
//
// Owned by its window and used only on the window's UI thread. The renderer
// is the canvas's own; the text engine and the glyph source are shared by
// the windows of one thread and outlive them.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/src/base/result.h"
#include "ui/src/glyph_source.h"
#include "ui/src/image.h"
#include "ui/src/process_drawing.h"
#include "ui/src/renderer.h"
#include "ui/src/shadow.h"
#include "ui/src/text_engine.h"

namespace kiv::ui {

inline constexpr size_t kLayoutCacheLimit = 4000;
inline constexpr size_t kBitmapCacheBudget = 32u << 20;  // bytes, at twice the pixels

// The frames of one (key, pixel size) as device bitmaps, and their pixels
// for the software pass. No bitmaps: nothing is drawn.
struct BitmapEntry {
  std::string key;
  std::uint32_t size = 0;
  std::vector<BitmapRef> bitmaps;
  FrameList frames;
  size_t cost = 0;
};

// Tinted mascot bitmaps by 24-bit colour key.
using TintedBitmaps = std::vector<std::pair<std::uint32_t, BitmapRef>>;

struct MascotResources {
  std::shared_ptr<const MascotMask> mask;
  TintedBitmaps tinted;  // for the window's renderer
  // The software pass renders mascots offscreen, on a target that grows to
  // the largest box needed and is remade when the scale changes.
  std::unique_ptr<Renderer> target;
  std::int32_t target_width = 0, target_height = 0;
  float target_scale = 0;
  TintedBitmaps target_tinted;
  std::uint32_t target_tinted_width = 0;  // the mask width target_tinted was made for
};

struct SoftwareSurface {
  std::optional<ImageFrame> idle_frame;  // the surface as the static pass left it
  ShadowCache shadow;                    // the alpha plane of the last frame, blurred
};

class Canvas {
 public:
  // `shared`, when given, is the process's drawing, which outlives the
  // canvas: it has the mascot masks and glyph frames made for earlier
  // windows and lends the shadow's buffers, which the canvas gives back.
  Canvas(std::unique_ptr<Renderer> renderer, TextEngine& text, GlyphSource& glyphs,
         Waiter waiter = kNoWaiter, ProcessDrawing* shared = nullptr);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  Renderer& renderer() { return *renderer_; }
  // The scale the surface was last set up at (NaN before the first frame).
  float scale() const { return scale_; }
  // The scale to draw at: scale(), or 1 before the first frame.
  float dpi_scale() const { return scale_ == scale_ ? scale_ : 1.0f; }

  // Sets the surface up for a frame of w x h pixels at `scale`: a new size
  // or scale invalidates the kept shadow; a new scale also releases the
  // tinted mascot bitmaps, which carry it.
  bool begin_frame(std::int32_t w, std::int32_t h, float scale);
  bool end_frame() { return renderer_->end_frame(); }

  // Cached by (text, family, weight, size); the cache is emptied whole when
  // it holds more than 4000 layouts.
  std::optional<LaidOutText> layout_text(std::string_view text, const Font& font);
  // layout_text, falling back to a single space; an error when even that
  // cannot be laid out.
  core::Result<LaidOutText> layout_text_or_space(std::string_view text, const Font& font);
  size_t layout_cache_size() const { return layouts_.size(); }

  // The bitmaps of (key, pixel size): from this canvas's cache, else from
  // the frames the process's drawing keeps, else from a finished result of
  // the glyph source, else asked for (the window is told when it is ready). A failed result is remembered and not asked for again
  // until forget_failed_glyphs (called when the window hides), so a missing
  // file cannot make the window render and repaint in a loop.
  const BitmapEntry* glyph_bitmap(std::string_view key, std::uint32_t size);
  void forget_failed_glyphs() { failed_.clear(); }
  // Called when the window hides: its next show blurs its shadow anew. The
  // buffers are kept for it.
  void forget_shadow() { software_.shadow.valid = false; }
  size_t bitmap_cache_cost() const { return bitmap_cost_; }
  size_t bitmap_cache_count() const { return bitmaps_.size(); }

  MascotResources& mascot() { return mascot_; }
  SoftwareSurface& software() { return software_; }
  ProcessDrawing* process_drawing() { return shared_; }

 private:
  const BitmapEntry* add_entry(std::string_view key, std::uint32_t size, FrameList frames);

  std::unique_ptr<Renderer> renderer_;
  TextEngine& text_;
  GlyphSource& glyphs_;
  Waiter waiter_;
  ProcessDrawing* shared_;
  float scale_;
  std::int32_t width_ = 0, height_ = 0;
  std::unordered_map<std::string, LaidOutText> layouts_;
  std::deque<BitmapEntry> bitmaps_;
  size_t bitmap_cost_ = 0;
  std::set<std::pair<std::string, std::uint32_t>, std::less<>> failed_;
  MascotResources mascot_;
  SoftwareSurface software_;
};

}  // namespace kiv::ui
