// The virtual keys the text service knows: one table of the key's name and
// what it types on the US English layout without and with Shift. The key
// mapping reads it by virtual key; the simulated host reads it by name and
// by character to play a keyboard.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/src/session/keys.h"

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
  // "a", "7", "Num7", "F1", "Space", "RAlt" ...
  std::string_view name;
  // What the key gives without and with Shift; a special KeyCode (Space,
  // Enter ...) for both, or Other for keys that type nothing.
  core::KeyCode normal = core::kKeyOther;
  core::KeyCode shifted = core::kKeyOther;
  // Caps Lock turns Shift round (the letters).
  bool letter = false;
};

// Every named key, in virtual-key order.
std::span<const VirtualKey> virtual_keys();
// The entry of a virtual key; none for keys without one (they map to Other).
const VirtualKey* find_virtual_key(uint16_t vk);
// By name, ASCII case ignored.
const VirtualKey* find_virtual_key(std::string_view name);

// The key and Shift that type a character on the US layout (the top-row
// key for a digit); none for a character no key types.
struct CharacterKey {
  uint16_t vk = 0;
  bool shift = false;
};
std::optional<CharacterKey> key_for_character(char32_t c);

}  // namespace kiv::tsf
