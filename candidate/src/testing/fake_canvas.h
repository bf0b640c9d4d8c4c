// For the candidate window's tests: a canvas over the fake text engine and
// the recording renderer, candidate lists, and lookups in a scene.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "candidate/src/style.h"
#include "core/src/records/suggestions.h"
#include "ui/src/canvas.h"
#include "ui/src/testing/recording_renderer.h"
#include "ui/src/testing/scenes.h"
#include "ui/src/text_engine.h"

namespace kiv::candidate::testing {

struct FakeCanvas {
  ui::FakeTextEngine text;
  ui::testing::TableGlyphSource glyphs;
  ui::Canvas canvas{std::make_unique<ui::testing::RecordingRenderer>(), text, glyphs};
};

inline core::Suggestions list(std::string roman, std::vector<std::string> candidates,
                              size_t selected = 0) {
  core::Suggestions view;
  view.roman = std::move(roman);
  view.candidates = std::move(candidates);
  view.selected_index = selected;
  return view;
}

inline const ui::SceneItem* find_item(const std::vector<ui::SceneItem>& items, const std::string& key) {
  for (const ui::SceneItem& item : items) {
    if (item.key == key) return &item;
  }
  return nullptr;
}

// The item with the key; an empty item (and a failed test) when it is missing.
inline const ui::SceneItem& item_of(const std::vector<ui::SceneItem>& items, const std::string& key) {
  if (const ui::SceneItem* item = find_item(items, key)) return *item;
  ADD_FAILURE() << "no item " << key;
  static const ui::SceneItem missing;
  return missing;
}

inline std::vector<std::string> keys_of(const std::vector<ui::SceneItem>& items) {
  std::vector<std::string> keys;
  for (const ui::SceneItem& item : items) keys.push_back(item.key);
  return keys;
}

#define EXPECT_RECT_NEAR(rect, X, Y, W, H)        \
  do {                                            \
    const ui::RectF r_ = (rect);                  \
    EXPECT_NEAR(r_.x, (X), 1e-3) << "x";          \
    EXPECT_NEAR(r_.y, (Y), 1e-3) << "y";          \
    EXPECT_NEAR(r_.w, (W), 1e-3) << "width";      \
    EXPECT_NEAR(r_.h, (H), 1e-3) << "height";     \
  } while (0)

}  // namespace kiv::candidate::testing
