#include "osk/src/input.h"

#include "core/src/base/utf.h"
#include "core/src/keys/key_table.h"
#include "osk/src/state.h"

namespace kiv::osk {

namespace {

constexpr size_t kMaxSentUnits = 0x7FFFFFFF;

bool contains(const ui::PixelRect& r, ui::PixelPoint p) {
  return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

}  // namespace

std::optional<size_t> key_at_point(const std::vector<OskPlacedKey>& keys, float scale, ui::PixelPoint point) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (contains(device_rect(keys[i].rect(), scale), point)) return i;
  }
  return std::nullopt;
}

ui::PixelPoint point_from_lparam(uint64_t lparam) {
  return {static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
}

std::vector<InputRecord> build_input_records(std::string_view text,
                                             const std::optional<std::string>& name) {
  if (name) {
    // The on-screen names of the key table: "tab", "space", "backspace",
    // "enter".
    if (const core::SpecialKey* key = core::special_key_onscreen(*name)) {
      return {{key->virtual_key, 0, 0}, {key->virtual_key, 0, kKeyEventKeyUp}};
    }
  }
  const std::u16string units = core::utf8_to_utf16(text);
  // SendInput counts its records in 32 bits; a text too long for that is
  // not sent in part.
  if (units.size() > kMaxSentUnits) return {};
  std::vector<InputRecord> records;
  records.reserve(2 * units.size());
  for (const char16_t unit : units) {
    records.push_back({0, static_cast<uint16_t>(unit), kKeyEventUnicode});
    records.push_back({0, static_cast<uint16_t>(unit), kKeyEventUnicode | kKeyEventKeyUp});
  }
  return records;
}

}  // namespace kiv::osk
