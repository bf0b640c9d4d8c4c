// What the pop-up windows of a process share for drawing, so that a new
// window finds ready what an earlier one made instead of making it again at
// its first show: the mascot's mask at each width, the frames of glyphs and
// art images once a window has taken them from the glyph source, and the
// large buffers (surfaces, the shadow's planes and scratch) that windows
// give back when they go.
//
// Owned by the composition root (the library's process state, a host's or
// a benchmark's main) and given to every window, which it outlives. Any
// thread: one lock guards it, and everything handed out is either immutable
// and shared (masks, frames) or the taker's own (buffers).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ui/src/image.h"

namespace kiv::ui {

class ProcessDrawing {
 public:
  // Frames kept at most, in pixel bytes, as the glyph source's own cache;
  // buffers kept at most, in bytes: the surface and shadow of two windows
  // of a 200% display.
  static constexpr size_t kFrameBudget = 8u << 20;
  static constexpr size_t kBufferBudget = 24u << 20;

  // The built-in mascot picture at `width` pixels; none when it cannot be
  // decoded.
  std::shared_ptr<const MascotMask> mascot_mask(std::uint32_t width);

  // Frames a window took from the glyph source, for the next window that
  // asks for the same (key, pixel size). Failures are not kept: the source
  // is asked again.
  FrameList frames(std::string_view key, std::uint32_t size);
  void keep_frames(std::string_view key, std::uint32_t size, FrameList frames);

  // A buffer of `count` values (their contents unspecified), made from one
  // given back when there is one large enough.
  std::vector<std::uint8_t> take_bytes(size_t count) { return take(bytes_, count); }
  std::vector<std::uint16_t> take_words(size_t count) { return take(words_, count); }
  // Keeps a buffer for a later take; the oldest go past the budget.
  void give(std::vector<std::uint8_t> buffer) { give(bytes_, std::move(buffer)); }
  void give(std::vector<std::uint16_t> buffer) { give(words_, std::move(buffer)); }

 private:
  struct Frames {
    std::string key;
    std::uint32_t size;
    FrameList frames;
    size_t bytes;
  };
  template <class T>
  std::vector<T> take(std::deque<std::vector<T>>& kept, size_t count);
  template <class T>
  void give(std::deque<std::vector<T>>& kept, std::vector<T> buffer);
  void trim_buffers();

  std::mutex mutex_;
  std::vector<std::shared_ptr<const MascotMask>> masks_;
  std::deque<Frames> frames_;  // oldest first
  size_t frame_bytes_ = 0;
  std::deque<std::vector<std::uint8_t>> bytes_;  // oldest first
  std::deque<std::vector<std::uint16_t>> words_;
  size_t buffer_bytes_ = 0;
};

}  // namespace kiv::ui
