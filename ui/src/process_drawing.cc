#include "ui/src/process_drawing.h"

#include <algorithm>

namespace kiv::ui {

std::shared_ptr<const MascotMask> ProcessDrawing::mascot_mask(std::uint32_t width) {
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
  if (std::any_of(frames_.begin(), frames_.end(), same)) return;
  frames_.push_back({std::string(key), size, std::move(frames), bytes});
  frame_bytes_ += bytes;
  while (frame_bytes_ > kFrameBudget && frames_.size() > 1) {
    frame_bytes_ -= frames_.front().bytes;
    frames_.pop_front();
  }
}

template <class T>
std::vector<T> ProcessDrawing::take(std::deque<std::vector<T>>& kept, size_t count) {
  std::vector<T> buffer;
  {
    std::lock_guard lock(mutex_);
    auto best = kept.end();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
      if (it->capacity() >= count && (best == kept.end() || it->capacity() < best->capacity())) best = it;
    }
    if (best != kept.end()) {
      buffer_bytes_ -= best->capacity() * sizeof(T);
      buffer = std::move(*best);
      kept.erase(best);
    }
  }
  buffer.resize(count);
  return buffer;
}

template <class T>
void ProcessDrawing::give(std::deque<std::vector<T>>& kept, std::vector<T> buffer) {
  if (buffer.capacity() == 0) return;
  std::lock_guard lock(mutex_);
  buffer_bytes_ += buffer.capacity() * sizeof(T);
  kept.push_back(std::move(buffer));
  trim_buffers();
}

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

template std::vector<std::uint8_t> ProcessDrawing::take(std::deque<std::vector<std::uint8_t>>&, size_t);
template std::vector<std::uint16_t> ProcessDrawing::take(std::deque<std::vector<std::uint16_t>>&, size_t);
template void ProcessDrawing::give(std::deque<std::vector<std::uint8_t>>&, std::vector<std::uint8_t>);
template void ProcessDrawing::give(std::deque<std::vector<std::uint16_t>>&, std::vector<std::uint16_t>);

}  // namespace kiv::ui
