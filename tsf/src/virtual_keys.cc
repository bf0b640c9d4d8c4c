/*
 * Builds, at compile time, a table of keys beyond core's special and typing keys, and an index
 * from virtual key to table position. other_virtual_key looks up a code through the index, while
 * virtual_key_named compares names, going through core's tables before this one.
 */
#include "tsf/src/virtual_keys.h"

#include <array>

#include "core/src/base/utf.h"
#include "core/src/keys/key_table.h"

namespace kiv::tsf {

namespace {

using core::KeyCode;

// Ten names of four characters, cut out by position: digit 3 starts at 12 and gives "Num3".
constexpr std::string_view kNumpadNames = "Num0Num1Num2Num3Num4Num5Num6Num7Num8Num9";
// Three characters a name, the short ones padded with a space: index 8 starts at 24 and gives "F9
// ", which loses its space in make_table; index 9 starts at 27 and gives "F10".
constexpr std::string_view kFunctionNames =
    "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10F11F12F13F14F15F16F17F18F19F20F21F22F23F24";

constexpr VirtualKey silent(uint16_t vk, std::string_view name) {
  return {vk, name, core::kKeyOther, core::kKeyOther};
}
constexpr VirtualKey typing(uint16_t vk, std::string_view name, char normal, char shifted) {
  return {vk, name, static_cast<KeyCode>(normal), static_cast<KeyCode>(shifted)};
}

// Must match make_table: 12 + 10 + 6 + 24 + 8 + 2 = 62. An entry too many writes past the array
// and does not compile; one too few leaves the last slot unfilled and fails the static_assert.
constexpr size_t kTableSize = 62;

constexpr std::array<VirtualKey, kTableSize> make_table() {
  std::array<VirtualKey, kTableSize> t{};
  size_t n = 0;
  t[n++] = silent(vk::kShift, "Shift");
  t[n++] = silent(vk::kControl, "Ctrl");
  t[n++] = silent(vk::kMenu, "Alt");
  t[n++] = silent(vk::kCapital, "CapsLock");
  t[n++] = silent(vk::kPrior, "PageUp");
  t[n++] = silent(vk::kNext, "PageDown");
  t[n++] = silent(vk::kEnd, "End");
  t[n++] = silent(vk::kHome, "Home");
  t[n++] = silent(vk::kInsert, "Insert");
  t[n++] = silent(vk::kDelete, "Delete");
  t[n++] = silent(vk::kLWin, "LWin");
  t[n++] = silent(vk::kRWin, "RWin");
  // The keypad types its digits and signs whatever Shift and Num Lock are.
  for (size_t i = 0; i < 10; ++i) {
    const char digit = static_cast<char>('0' + i);
    t[n++] = typing(static_cast<uint16_t>(vk::kNumpad0 + i), kNumpadNames.substr(i * 4, 4), digit,
                    digit);
  }
  t[n++] = typing(0x6A, "Multiply", '*', '*');
  t[n++] = typing(0x6B, "Add", '+', '+');
  t[n++] = silent(0x6C, "Separator");
  t[n++] = typing(0x6D, "Subtract", '-', '-');
  t[n++] = typing(0x6E, "Decimal", '.', '.');
  t[n++] = typing(0x6F, "Divide", '/', '/');
  for (size_t i = 0; i < 24; ++i) {
    std::string_view name = kFunctionNames.substr(i * 3, 3);
    if (name.back() == ' ') name.remove_suffix(1);
    t[n++] = silent(static_cast<uint16_t>(vk::kF1 + i), name);
  }
  t[n++] = silent(vk::kNumLock, "NumLock");
  t[n++] = silent(vk::kScroll, "ScrollLock");
  t[n++] = silent(vk::kLShift, "LShift");
  t[n++] = silent(vk::kRShift, "RShift");
  t[n++] = silent(vk::kLControl, "LCtrl");
  t[n++] = silent(vk::kRControl, "RCtrl");
  t[n++] = silent(vk::kLMenu, "LAlt");
  t[n++] = silent(vk::kRMenu, "RAlt");
  // The key beside the left Shift of international keyboards.
  t[n++] = typing(0xE2, "Oem102", '\\', '|');
  // Has to stay last, because the static_assert recognises a full table by this entry.
  t[n++] = silent(vk::kPacket, "Packet");
  return t;
}

constexpr std::array<VirtualKey, kTableSize> kTable = make_table();
static_assert(kTable.back().vk == vk::kPacket, "every entry is filled");

constexpr std::array<int8_t, 256> make_index() {
  std::array<int8_t, 256> index{};
  // Position 0 is a real entry, Shift, so an empty slot needs a negative mark.
  for (auto& slot : index) slot = -1;
  // Positions run to 61 and int8_t holds up to 127, so the table can grow to 128 entries. Codes
  // must stay below 256, and of two entries with the same code the later would win.
  for (size_t i = 0; i < kTable.size(); ++i) index[kTable[i].vk] = static_cast<int8_t>(i);
  return index;
}

constexpr std::array<int8_t, 256> kIndex = make_index();

// Ignores the case of ASCII letters, so "pageup" finds "PageUp".
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (core::ascii_lower(a[i]) != core::ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::span<const VirtualKey> other_virtual_keys() { return kTable; }

const VirtualKey* other_virtual_key(uint16_t vk) {
  // The size check comes first because a 16-bit code can be far beyond the index's 256 slots.
  if (vk >= kIndex.size() || kIndex[vk] < 0) return nullptr;
  return &kTable[static_cast<size_t>(kIndex[vk])];
}

std::optional<uint16_t> virtual_key_named(std::string_view name) {
  for (const core::SpecialKey& key : core::special_keys()) {
    // A special key with virtual key 0 is passed over, so the search goes on to the later tables.
    // Where two tables share a name, the earlier one wins.
    if (key.virtual_key != 0 && same_name(key.name, name)) return key.virtual_key;
  }
  for (const core::TypingKey& key : core::typing_keys()) {
    if (same_name(key.name, name)) return key.virtual_key;
  }
  for (const VirtualKey& key : kTable) {
    if (same_name(key.name, name)) return key.vk;
  }
  return std::nullopt;
}

}  // namespace kiv::tsf
