// The key position dump: when KIV_OSK_DUMP names a file, start-up writes the
// screen position of every placed key there, once, after the window is
// shown, so another program can find each key on the screen. The dump never
// stops the program: an unset or invalid variable, or a file that cannot be
// written, writes nothing and says nothing.
//
// The file is a pretty JSON array, one object per placed key in list order,
// with the members "key" (the key name, null on character keys), "label",
// "text", "x" and "y" in that order; two-space indent, minimal escaping
// (non-ASCII as its UTF-8 bytes), no final line break, "[]" when empty.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "osk/src/board.h"
#include "ui/src/geometry.h"
#include "osk/src/state.h"

namespace kiv::osk {

class OskPlatform;

inline constexpr char kDumpVariable[] = "KIV_OSK_DUMP";

struct DumpEntry {
  std::optional<std::string> key;
  std::string label;
  std::string text;
  ui::PixelPoint point;  // screen pixels
};

// The key's centre in client device pixels: each edge truncated to device
// pixels first, then the halved sums, so the point lies on the key's hit
// rectangle. Key 0 at 1.25 gives (39, 62).
ui::PixelPoint key_centre(const OskPlacedKey& key, float scale);

std::string dump_text(const std::vector<DumpEntry>& entries);

// Reads the variable, the placed keys (with read access, given back before
// anything is written) and their screen points, and writes the file: it is
// created or emptied, its folder is not made. A refused read writes nothing.
void dump_key_positions(OskPlatform& platform, OskStateCell& cell);

}  // namespace kiv::osk
