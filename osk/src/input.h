// Pointer input and key sending, as values: the hit test, the client point
// of a mouse message, and the keyboard input records that one click sends
// to the focused application in a single batch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "osk/src/board.h"
#include "ui/src/geometry.h"

namespace kiv::osk {

// The first placed key whose device rectangle holds the point (left and top
// edges included, right and bottom excluded); none over a gap, a header or
// outside the board. Exactly the rectangles that painting draws.
std::optional<size_t> key_at_point(const std::vector<OskPlacedKey>& keys, float scale, ui::PixelPoint point);

// The client point packed in a mouse message's lParam: x in the low word,
// y in the high word, each a signed 16-bit value, so a point left of or
// above a window that holds the capture is negative.
ui::PixelPoint point_from_lparam(uint64_t lparam);

inline constexpr uint32_t kKeyEventKeyUp = 0x0002;
inline constexpr uint32_t kKeyEventUnicode = 0x0004;

// One keyboard input record (a Windows KEYBDINPUT; time and extra info 0).
// A named key is its virtual key with scan 0; a text unit is one UTF-16
// code unit in `scan` with vk 0 and kKeyEventUnicode.
struct InputRecord {
  uint16_t vk = 0;
  uint16_t scan = 0;
  uint32_t flags = 0;
  bool operator==(const InputRecord&) const = default;
};

// What a key sends: its named key pressed and released when the name is an
// on-screen name of the key table (core/src/keys/key_table.h: "tab",
// "space", "backspace", "enter"), otherwise each UTF-16 unit of its text
// pressed and released in order (a character above U+FFFF as its surrogate
// pair, high first). An empty text sends nothing, and so does one of more
// than 2^31 - 1 units, whose records a 32-bit count cannot hold.
std::vector<InputRecord> build_input_records(std::string_view text,
                                             const std::optional<std::string>& name);

}  // namespace kiv::osk
