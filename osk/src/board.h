// The records of the on-screen keyboard's board. The keys and their
// sections come from the engine's on-screen pages (one table for every host:
// a key's `key` field is its name, "tab", "space", "backspace" or "enter",
// and absent on character keys). The layout places each key, and a placed
// key's index in the placed-key list is its identity for the pressed key,
// the hit test and the key dump.
#pragma once

#include <cstdint>
#include <string>

#include "core/src/onscreen/onscreen.h"
#include "ui/src/geometry.h"

namespace kiv::osk {

using OskKey = core::OnscreenKey;
using OskSection = core::OnscreenPage;

// A key and its rectangle in logical pixels, relative to the client area's
// top-left corner. The placed key owns copies of the key's texts, so the
// section list can be released once the board is laid out.
struct OskPlacedKey {
  OskKey key;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  ui::PixelRect rect() const { return {left, top, right, bottom}; }
};

// A section's title in upper case at the section's origin; it is drawn in
// the 18-pixel band above the section's first row.
struct OskHeader {
  std::string text;
  int32_t x = 0;
  int32_t y = 0;
};

}  // namespace kiv::osk
