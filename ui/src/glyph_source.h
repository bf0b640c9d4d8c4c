// Where the windows get their colour-emoji glyphs and decoded art images.
//
// A window's Canvas asks a GlyphSource for (key, pixel size): it takes a
// finished result when one is there, or asks for one with a waiter, the
// handle of the window to tell (on Windows a posted message makes it paint
// again). Keys are kGlyphPrefix + emoji text, or an art image's path.
//
// SyncGlyphSource renders on the asking thread, at once; the extras panel's
// threaded renderer takes its place behind the same seam. Both render
// through a GlyphRenderer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/src/image.h"

namespace kiv::ui {

inline constexpr std::string_view kGlyphPrefix = "glyph:";

// An opaque window handle; kNoWaiter tells nobody.
using Waiter = std::uintptr_t;
inline constexpr Waiter kNoWaiter = 0;

struct GlyphResult {
  FrameList frames;  // empty or null: the rendering failed
  bool failed() const { return !frames || frames->empty(); }
};

class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  // Removes and returns the finished result for (key, size), if any.
  virtual std::optional<GlyphResult> take(std::string_view key, std::uint32_t size) = 0;
  // Asks for (key, size); `waiter` is told when the result is ready.
  virtual void request(std::string_view key, std::uint32_t size, Waiter waiter) = 0;
};

// Renders one key at one pixel size: an emoji glyph or an art file's frames.
// Empty when it cannot. Used by one thread at a time.
class GlyphRenderer {
 public:
  virtual ~GlyphRenderer() = default;
  virtual std::vector<ImageFrame> render(std::string_view key, std::uint32_t size) = 0;
};

// Renders at request time on the caller's thread and keeps the result until
// it is taken. `notify`, when set, is called with the waiter afterwards.
class SyncGlyphSource final : public GlyphSource {
 public:
  explicit SyncGlyphSource(GlyphRenderer& renderer, std::function<void(Waiter)> notify = {})
      : renderer_(renderer), notify_(std::move(notify)) {}
  std::optional<GlyphResult> take(std::string_view key, std::uint32_t size) override;
  void request(std::string_view key, std::uint32_t size, Waiter waiter) override;
  int renders() const { return renders_; }

 private:
  struct Entry {
    std::string key;
    std::uint32_t size;
    GlyphResult result;
  };
  GlyphRenderer& renderer_;
  std::function<void(Waiter)> notify_;
  std::vector<Entry> results_;
  int renders_ = 0;
};

}  // namespace kiv::ui
