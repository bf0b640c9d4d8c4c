// The virtual keys the text service knows beyond the one key table
// (core/src/keys/key_table.h): the keypad, the second backslash key of
// international keyboards, and the keys that type nothing (modifiers,
// locks, function and navigation keys), each with a name. The key mapping
// reads them by virtual key; the simulated host reads every key by name to
// play a keyboard.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/src/keys/keys.h"

namespace kiv::tsf {

namespace vk {
inline constexpr uint16_t kBack = 0x08;
inline constexpr uint16_t kTab = 0x09;
inline constexpr uint16_t kReturn = 0x0D;
inline constexpr uint16_t kShift = 0x10;
inline constexpr uint16_t kControl = 0x11;
inline constexpr uint16_t kMenu = 0x12;
inline constexpr uint16_t kCapital = 0x14;
inline constexpr uint16_t kEscape = 0x1B;
inline constexpr uint16_t kSpace = 0x20;
inline constexpr uint16_t kPrior = 0x21;
inline constexpr uint16_t kNext = 0x22;
inline constexpr uint16_t kEnd = 0x23;
inline constexpr uint16_t kHome = 0x24;
inline constexpr uint16_t kLeft = 0x25;
inline constexpr uint16_t kUp = 0x26;
inline constexpr uint16_t kRight = 0x27;
inline constexpr uint16_t kDown = 0x28;
inline constexpr uint16_t kInsert = 0x2D;
inline constexpr uint16_t kDelete = 0x2E;
inline constexpr uint16_t kLWin = 0x5B;
inline constexpr uint16_t kRWin = 0x5C;
inline constexpr uint16_t kNumpad0 = 0x60;
inline constexpr uint16_t kF1 = 0x70;
inline constexpr uint16_t kNumLock = 0x90;
inline constexpr uint16_t kScroll = 0x91;
inline constexpr uint16_t kLShift = 0xA0;
inline constexpr uint16_t kRShift = 0xA1;
inline constexpr uint16_t kLControl = 0xA2;
inline constexpr uint16_t kRControl = 0xA3;
inline constexpr uint16_t kLMenu = 0xA4;
inline constexpr uint16_t kRMenu = 0xA5;
inline constexpr uint16_t kPacket = 0xE7;
}  // namespace vk

struct VirtualKey {
  uint16_t vk = 0;
  // "Num7", "F1", "RAlt", "Oem102" ...
  std::string_view name;
  // What the key types without and with Shift; Other for keys that type
  // nothing.
  core::KeyCode normal = core::kKeyOther;
  core::KeyCode shifted = core::kKeyOther;
};

// The keys of this table, in virtual-key order.
std::span<const VirtualKey> other_virtual_keys();
const VirtualKey* other_virtual_key(uint16_t vk);

// Any key by name, ASCII case ignored: the special keys of the key table
// ("Space", "Esc"), its typing keys ("A", "1", "OEM3") and the keys above.
std::optional<uint16_t> virtual_key_named(std::string_view name);

}  // namespace kiv::tsf
