/*
 * Keeps what one window draws with between frames, so that repainting reuses text layouts and
 * bitmaps. begin_frame discards what a new size or scale makes stale; lookups try the canvas's own
 * caches before the text engine or glyph source. With a shared ProcessDrawing, glyph frames and
 * shadow buffers also pass between windows.
 */
#include "ui/src/canvas.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace kiv::ui {

namespace {

// The zero bytes keep text and family apart, so "ab" with "c" and "a" with "bc" get different
// keys. The size goes in by its bits, so 18 and 18.5 differ.
std::string layout_key(std::string_view text, const Font& font) {
  std::uint32_t size_bits;
  std::memcpy(&size_bits, &font.size, sizeof size_bits);
  std::string key;
  key.reserve(text.size() + font.family.size() + 10);
  key.append(text).push_back('\0');
  key.append(font.family).push_back('\0');
  key.append(reinterpret_cast<const char*>(&font.weight), sizeof font.weight);
  key.append(reinterpret_cast<const char*>(&size_bits), sizeof size_bits);
  return key;
}

}  // namespace

Canvas::Canvas(std::unique_ptr<Renderer> renderer, TextEngine& text, GlyphSource& glyphs,
               Waiter waiter, ProcessDrawing* shared)
    : renderer_(std::move(renderer)),
      text_(text),
      glyphs_(glyphs),
      waiter_(waiter),
      shared_(shared),
      scale_(std::numeric_limits<float>::quiet_NaN()) {
  software_.shadow.scratch.pool = shared_;
}

Canvas::~Canvas() {
  if (shared_) give_back(software_.shadow);
}

bool Canvas::begin_frame(std::int32_t w, std::int32_t h, float scale) {
  if (w != width_ || h != height_) {
    software_.shadow.valid = false;
    width_ = w;
    height_ = h;
  }
  // scale_ starts as NaN, which equals nothing, so the first frame lands here too.
  if (!(scale == scale_)) {
    software_.shadow.valid = false;
    scale_ = scale;
    mascot_.tinted.clear();
  }
  return renderer_->begin_frame(w, h, scale);
}

std::optional<LaidOutText> Canvas::layout_text(std::string_view text, const Font& font) {
  std::string key = layout_key(text, font);
  if (const auto it = layouts_.find(key); it != layouts_.end()) return it->second;
  std::optional<LaidOutText> laid = text_.layout(text, font);
  if (!laid) return std::nullopt;
  // Checked before adding: at 4000 the new layout makes 4001, and the next one empties the cache
  // and leaves 1.
  if (layouts_.size() > kLayoutCacheLimit) layouts_.clear();
  layouts_.emplace(std::move(key), *laid);
  return laid;
}

core::Result<LaidOutText> Canvas::layout_text_or_space(std::string_view text, const Font& font) {
  if (auto laid = layout_text(text, font)) return *laid;
  if (auto space = layout_text(" ", font)) return *space;
  return core::Error::invalid("DirectWrite lays out text");
}

// Hits do not reorder bitmaps_, so the oldest entry goes first however often it is used. The
// pointer is good until a later call evicts its entry.
const BitmapEntry* Canvas::glyph_bitmap(std::string_view key, std::uint32_t size) {
  for (const BitmapEntry& entry : bitmaps_) {
    if (entry.size == size && entry.key == key) return &entry;
  }
  const auto failed_key = std::make_pair(std::string(key), size);
  if (failed_.contains(failed_key)) return nullptr;
  if (shared_) {
    if (FrameList frames = shared_->frames(key, size)) return add_entry(key, size, std::move(frames));
  }
  std::optional<GlyphResult> result = glyphs_.take(key, size);
  if (!result) {
    glyphs_.request(key, size, waiter_);
    // A source that renders in-thread has the result at once.
    result = glyphs_.take(key, size);
    // Still pending, which is not recorded as a failure: a later call tries the source again.
    if (!result) return nullptr;
  }
  if (result->failed()) {
    failed_.insert(failed_key);
    return nullptr;
  }
  // Has to come before the move below gives the frames away.
  if (shared_) shared_->keep_frames(key, size, result->frames);
  return add_entry(key, size, std::move(result->frames));
}

const BitmapEntry* Canvas::add_entry(std::string_view key, std::uint32_t size,
                                     FrameList frames) {
  BitmapEntry entry{std::string(key), size, {}, frames, 0};
  for (const ImageFrame& frame : *frames) {
    entry.cost += 2 * frame.pixels.size();
    if (BitmapRef bitmap = renderer_->create_bitmap(frame.pixels.data(), frame.width,
                                                    frame.height, dpi_scale())) {
      entry.bitmaps.push_back(std::move(bitmap));
    }
  }
  // Four entries of 8 MiB fill the 32 MiB budget, and a fifth removes the first. An entry above
  // the budget by itself empties the cache and is still added.
  while (!bitmaps_.empty() && bitmap_cost_ + entry.cost > kBitmapCacheBudget) {
    bitmap_cost_ -= bitmaps_.front().cost;
    bitmaps_.pop_front();
  }
  bitmap_cost_ += entry.cost;
  bitmaps_.push_back(std::move(entry));
  return &bitmaps_.back();
}

}  // namespace kiv::ui
