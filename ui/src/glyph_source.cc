/*
 * Renders on the asking thread and parks each result in a list until take() moves it out under the
 * same key and size.
 */
#include "ui/src/glyph_source.h"

#include <algorithm>
#include <memory>

namespace kiv::ui {

std::optional<GlyphResult> SyncGlyphSource::take(std::string_view key, std::uint32_t size) {
  const auto it = std::find_if(results_.begin(), results_.end(), [&](const Entry& e) {
    return e.size == size && e.key == key;
  });
  if (it == results_.end()) return std::nullopt;
  GlyphResult result = std::move(it->result);
  results_.erase(it);
  return result;
}

void SyncGlyphSource::request(std::string_view key, std::uint32_t size, Waiter waiter) {
  const bool present = std::any_of(results_.begin(), results_.end(), [&](const Entry& e) {
    return e.size == size && e.key == key;
  });
  // Failed renderings are parked too, so asking again before a take neither renders twice nor adds
  // a duplicate.
  if (!present) {
    ++renders_;
    auto frames = std::make_shared<const std::vector<ImageFrame>>(renderer_.render(key, size));
    results_.push_back({std::string(key), size, GlyphResult{std::move(frames)}});
  }
  // Tells the waiter even when the result was already there.
  if (notify_ && waiter != kNoWaiter) notify_(waiter);
}

}  // namespace kiv::ui
