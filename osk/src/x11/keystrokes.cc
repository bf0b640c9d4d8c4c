/*
 * Turns key records into keysym strokes in one forward pass; the state carried between records is
 * the high surrogate waiting for its low half. Records without the Unicode flag go through the
 * small key table, the rest become the keysym base plus a code point.
 */
#include "osk/src/x11/keystrokes.h"

#include <array>
#include <utility>

namespace kiv::osk {

namespace {

bool is_high_surrogate(uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(uint16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::optional<uint32_t> keysym_for_virtual_key(uint16_t vk) {
  static constexpr std::array<std::pair<uint16_t, uint32_t>, 4> kKeysyms{{
      {0x09, 0xFF09},  // Tab
      {0x20, 0x0020},  // space
      {0x08, 0xFF08},  // BackSpace
      {0x0D, 0xFF0D},  // Return
  }};
  for (const auto& [v, keysym] : kKeysyms) {
    if (v == vk) return keysym;
  }
  return std::nullopt;
}

std::vector<Keystroke> plan_keystrokes(std::span<const InputRecord> records) {
  std::vector<Keystroke> strokes;
  std::optional<uint16_t> high;  // the first half of a pair, until its second comes
  for (const InputRecord& r : records) {
    const bool press = (r.flags & kKeyEventKeyUp) == 0;
    if ((r.flags & kKeyEventUnicode) == 0) {
      high.reset();
      if (const std::optional<uint32_t> keysym = keysym_for_virtual_key(r.vk)) {
        strokes.push_back({*keysym, press});
      }
      continue;
    }
    const uint16_t unit = r.scan;
    if (is_high_surrogate(unit)) {
      // Its press starts a pair; its release belongs to the pair as well.
      if (press) high = unit;
      continue;
    }
    char32_t code_point = unit;
    if (is_low_surrogate(unit)) {
      if (!high) continue;
      // For U+1F600 the units are 0xD83D and 0xDE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      code_point = 0x10000 + ((char32_t{*high} - 0xD800) << 10) + (unit - 0xDC00);
      // The high half is kept through the low unit's press, so that its release gives the same
      // code point.
      if (!press) high.reset();
    } else {
      high.reset();
    }
    strokes.push_back({kUnicodeKeysymBase + code_point, press});
  }
  return strokes;
}

}  // namespace kiv::osk
