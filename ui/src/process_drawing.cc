/*
 * Keeps masks, glyph frames and large buffers behind one mutex, each store with its own limit.
 * Masks and frames are shared and evicted oldest first, while a buffer leaves its queue when taken
 * and returns through give. A take that finds no buffer large enough records the size, and
 * make_spares later turns such records into buffers for the next takes. The byte totals must
 * change together with their queues, because eviction relies on them.
 */
#include "ui/src/process_drawing.h"

#include <algorithm>
#include <functional>

namespace kiv::ui {

std::shared_ptr<const MascotMask> ProcessDrawing::mascot_mask(std::uint32_t width) {
  // The lock stays held while the mask is loaded, so a second thread asking for the same width
  // waits and then finds it made.
  std::lock_guard lock(mutex_);
  for (const auto& mask : masks_) {
    if (mask->width == width) return mask;
  }
  core::Result<MascotMask> made = load_mascot_mask(width);
  if (!made) return nullptr;
  // Widths come from the DPI scales of the process's monitors: few.
  if (masks_.size() >= 8) masks_.erase(masks_.begin());
  masks_.push_back(std::make_shared<const MascotMask>(std::move(*made)));
  return masks_.back();
}

FrameList ProcessDrawing::frames(std::string_view key, std::uint32_t size) {
  std::lock_guard lock(mutex_);
  for (const Frames& f : frames_) {
    if (f.size == size && f.key == key) return f.frames;
  }
  return nullptr;
}

void ProcessDrawing::keep_frames(std::string_view key, std::uint32_t size, FrameList frames) {
  if (!frames || frames->empty()) return;
  size_t bytes = 0;
  for (const ImageFrame& frame : *frames) bytes += frame.pixels.size();
  std::lock_guard lock(mutex_);
  const auto same = [&](const Frames& f) { return f.size == size && f.key == key; };
  // Two windows can both miss a key and then both offer it; the first set stays and the later one
  // is dropped, so its bytes are counted once.
  if (std::any_of(frames_.begin(), frames_.end(), same)) return;
  frames_.push_back({std::string(key), size, std::move(frames), bytes});
  frame_bytes_ += bytes;
  // The newest set stays even when it alone exceeds the budget; the next one added pushes it out.
  while (frame_bytes_ > kFrameBudget && frames_.size() > 1) {
    frame_bytes_ -= frames_.front().bytes;
    frames_.pop_front();
  }
}

namespace {

// Sizes a window made anew are remembered for make_spares: at most these,
// the latest (a window makes five at its first show).
constexpr size_t kMissesKept = 8;

}  // namespace

template <class T>
DrawBuffer<T> ProcessDrawing::take(std::deque<DrawBuffer<T>>& kept, size_t count) {
  DrawBuffer<T> buffer;
  {
    std::lock_guard lock(mutex_);
    auto best = kept.end();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
      // Best fit: with capacities 400, 120 and 90 kept, a take of 100 gets the 120 and leaves the
      // 400 for a larger request.
      if (it->capacity() >= count && (best == kept.end() || it->capacity() < best->capacity())) best = it;
    }
    if (best != kept.end()) {
      buffer_bytes_ -= best->capacity() * sizeof(T);
      buffer = std::move(*best);
      kept.erase(best);
    } else if (count > 0) {
      std::vector<size_t>& missed = sizeof(T) == 1 ? missed_bytes_ : missed_words_;
      if (missed.size() == kMissesKept) missed.erase(missed.begin());
      missed.push_back(count);
    }
  }
  buffer.resize(count);
  return buffer;
}

template <class T>
void ProcessDrawing::make_spares(std::deque<DrawBuffer<T>>& kept, std::vector<size_t>& missed) {
  std::vector<size_t> wanted;
  {
    std::lock_guard lock(mutex_);
    // Largest first, each served by the smallest kept buffer not serving
    // another, as takes at once would be.
    std::sort(missed.begin(), missed.end(), std::greater<>());
    std::vector<bool> serving(kept.size());
    size_t more = 0;
    for (const size_t count : missed) {
      size_t best = kept.size();
      for (size_t i = 0; i < kept.size(); ++i) {
        if (!serving[i] && kept[i].capacity() >= count &&
            (best == kept.size() || kept[i].capacity() < kept[best].capacity())) {
          best = i;
        }
      }
      if (best < kept.size()) {
        // A kept buffer answers for one size: with a single one of 120, missed sizes 100 and 50
        // leave the 50 wanting a spare.
        serving[best] = true;
      } else if ((more + count) * sizeof(T) <= kBufferBudget) {
        // Room is made by the buffers given back longest ago (another
        // style's or scale's sizes), as give does.
        more += count;
        wanted.push_back(count);
      }
    }
    missed.clear();
  }
  // Runs unlocked so that other threads can take and give meanwhile, and because give locks the
  // mutex itself, which is not recursive.
  for (const size_t count : wanted) {
    DrawBuffer<T> spare(count);
    // One write a page brings the page in; what it holds does not matter.
    constexpr size_t kPage = 4096 / sizeof(T);
    for (size_t i = 0; i < count; i += kPage) spare[i] = T{};
    give(kept, std::move(spare));
  }
}

size_t ProcessDrawing::kept_bytes() {
  std::lock_guard lock(mutex_);
  return buffer_bytes_;
}

void ProcessDrawing::make_spares() {
  make_spares(bytes_, missed_bytes_);
  make_spares(words_, missed_words_);
}

template <class T>
void ProcessDrawing::give(std::deque<DrawBuffer<T>>& kept, DrawBuffer<T> buffer) {
  if (buffer.capacity() == 0) return;
  std::lock_guard lock(mutex_);
  buffer_bytes_ += buffer.capacity() * sizeof(T);
  kept.push_back(std::move(buffer));
  trim_buffers();
}

// Called with mutex_ held. Of the two queues' oldest buffers the larger in bytes goes first: 3000
// bytes against 2000 words (4000 bytes) drops the words.
void ProcessDrawing::trim_buffers() {
  while (buffer_bytes_ > kBufferBudget && !(bytes_.empty() && words_.empty())) {
    const size_t front_bytes = bytes_.empty() ? 0 : bytes_.front().capacity();
    const size_t front_words = words_.empty() ? 0 : words_.front().capacity() * 2;
    if (front_bytes >= front_words) {
      buffer_bytes_ -= front_bytes;
      bytes_.pop_front();
    } else {
      buffer_bytes_ -= front_words;
      words_.pop_front();
    }
  }
}

// The header's inline functions call take and give, whose bodies are here, so both element types
// are instantiated for the files that include it.
template DrawBuffer<std::uint8_t> ProcessDrawing::take(std::deque<DrawBuffer<std::uint8_t>>&, size_t);
template DrawBuffer<std::uint16_t> ProcessDrawing::take(std::deque<DrawBuffer<std::uint16_t>>&, size_t);
template void ProcessDrawing::give(std::deque<DrawBuffer<std::uint8_t>>&, DrawBuffer<std::uint8_t>);
template void ProcessDrawing::give(std::deque<DrawBuffer<std::uint16_t>>&, DrawBuffer<std::uint16_t>);

}  // namespace kiv::ui
