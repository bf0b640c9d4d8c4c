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
#include <utility>
#include <vector>

#include "ui/src/image.h"

namespace kiv::ui {

// Makes the values of a buffer without setting them: a new buffer's bytes
// are left as the allocator gives them, so a large one is not written
// twice (zeroed, then drawn). Whoever takes one writes every value before
// reading it, as with a buffer another window gave back.
template <class T>
struct UnsetAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <class U>
  UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// The large buffers of drawing: a surface's pixels, a shadow's planes.
template <class T>
using DrawBuffer = std::vector<T, UnsetAllocator<T>>;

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

  // A buffer of `count` values (their contents unspecified: another
  // window's pixels, or never set), made from one given back when there is
  // one large enough.
  DrawBuffer<std::uint8_t> take_bytes(size_t count) { return take(bytes_, count); }
  DrawBuffer<std::uint16_t> take_words(size_t count) { return take(words_, count); }
  // Keeps a buffer for a later take; the oldest go past the budget.
  void give(DrawBuffer<std::uint8_t> buffer) { give(bytes_, std::move(buffer)); }
  void give(DrawBuffer<std::uint16_t> buffer) { give(words_, std::move(buffer)); }
  // Makes a spare of each buffer a take had to make anew since the last
  // call, unless one given back would serve, past the budget or not: the
  // oldest kept go to make room. A window made while the first still
  // holds its buffers (a second UI thread's) then finds its own. The spares' pages are touched
  // here, so that the window taking one does not wait for the system to
  // supply them; for a moment no one waits on (a window calls it once it
  // has hidden).
  void make_spares();
  // Bytes of the buffers kept for takes.
  size_t kept_bytes();

 private:
  struct Frames {
    std::string key;
    std::uint32_t size;
    FrameList frames;
    size_t bytes;
  };
  template <class T>
  DrawBuffer<T> take(std::deque<DrawBuffer<T>>& kept, size_t count);
  template <class T>
  void give(std::deque<DrawBuffer<T>>& kept, DrawBuffer<T> buffer);
  template <class T>
  void make_spares(std::deque<DrawBuffer<T>>& kept, std::vector<size_t>& missed);
  void trim_buffers();

  std::mutex mutex_;
  std::vector<std::shared_ptr<const MascotMask>> masks_;
  std::deque<Frames> frames_;  // oldest first
  size_t frame_bytes_ = 0;
  std::deque<DrawBuffer<std::uint8_t>> bytes_;  // oldest first
  std::deque<DrawBuffer<std::uint16_t>> words_;
  // The sizes takes made anew since make_spares, the latest few.
  std::vector<size_t> missed_bytes_, missed_words_;
  size_t buffer_bytes_ = 0;
};

}  // namespace kiv::ui
