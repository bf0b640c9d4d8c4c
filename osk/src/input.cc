#include "osk/src/input.h"

#include <array>
#include <utility>

#include "core/src/base/utf.h"

namespace kiv::osk {

namespace {

constexpr size_t kMaxSentUnits = 0x7FFFFFFF;

bool contains(const Rect& r, Point p) {
  return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

}  // namespace

std::optional<size_t> key_at_point(const std::vector<OskPlacedKey>& keys, float scale, Point point) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (contains(device_rect(keys[i].rect(), scale), point)) return i;
  }
  return std::nullopt;
}

Point point_from_lparam(uint64_t lparam) {
  return {static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
}

std::optional<uint16_t> virtual_key_for_name(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, uint16_t>, 4> kNamed{{
      {"tab", 0x09},
      {"space", 0x20},
      {"backspace", 0x08},
      {"enter", 0x0D},
  }};
  for (const auto& [n, vk] : kNamed) {
    if (n == name) return vk;
  }
  return std::nullopt;
}

std::vector<InputRecord> build_input_records(std::string_view text,
                                             const std::optional<std::string>& name) {
  if (name) {
    if (const std::optional<uint16_t> vk = virtual_key_for_name(*name)) {
      return {{*vk, 0, 0}, {*vk, 0, kKeyEventKeyUp}};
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
