#include "tsf/src/virtual_keys.h"

#include <array>

#include "core/src/base/utf.h"

namespace kiv::tsf {

namespace {

using core::KeyCode;

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";
constexpr std::string_view kNumpadNames = "Num0Num1Num2Num3Num4Num5Num6Num7Num8Num9";
constexpr std::string_view kFunctionNames =
    "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10F11F12F13F14F15F16F17F18F19F20F21F22F23F24";

constexpr VirtualKey special(uint16_t vk, std::string_view name, KeyCode code) {
  return {vk, name, code, code, false};
}
constexpr VirtualKey sign(uint16_t vk, std::string_view name, char normal, char shifted) {
  return {vk, name, static_cast<KeyCode>(normal), static_cast<KeyCode>(shifted), false};
}
constexpr VirtualKey other(uint16_t vk, std::string_view name) {
  return {vk, name, core::kKeyOther, core::kKeyOther, false};
}

constexpr size_t kTableSize = 118;

constexpr std::array<VirtualKey, kTableSize> make_table() {
  std::array<VirtualKey, kTableSize> t{};
  size_t n = 0;
  t[n++] = special(vk::kBack, "Backspace", core::kKeyBackspace);
  t[n++] = special(vk::kTab, "Tab", core::kKeyTab);
  t[n++] = special(vk::kReturn, "Enter", core::kKeyEnter);
  t[n++] = other(vk::kShift, "Shift");
  t[n++] = other(vk::kControl, "Ctrl");
  t[n++] = other(vk::kMenu, "Alt");
  t[n++] = other(vk::kCapital, "CapsLock");
  t[n++] = special(vk::kEscape, "Esc", core::kKeyEsc);
  t[n++] = special(vk::kSpace, "Space", core::kKeySpace);
  t[n++] = other(vk::kPrior, "PageUp");
  t[n++] = other(vk::kNext, "PageDown");
  t[n++] = other(vk::kEnd, "End");
  t[n++] = other(vk::kHome, "Home");
  t[n++] = special(vk::kLeft, "Left", core::kKeyLeft);
  t[n++] = special(vk::kUp, "Up", core::kKeyUp);
  t[n++] = special(vk::kRight, "Right", core::kKeyRight);
  t[n++] = special(vk::kDown, "Down", core::kKeyDown);
  t[n++] = other(vk::kInsert, "Insert");
  t[n++] = other(vk::kDelete, "Delete");
  for (size_t i = 0; i < 10; ++i) {
    t[n++] = sign(static_cast<uint16_t>(0x30 + i), kDigits.substr(i, 1), kDigits[i],
                  kShiftedDigits[i]);
  }
  for (size_t i = 0; i < 26; ++i) {
    t[n++] = {static_cast<uint16_t>(0x41 + i), kLetters.substr(i, 1),
              static_cast<KeyCode>(kLetters[i]), static_cast<KeyCode>(kLetters[i] - 32), true};
  }
  t[n++] = other(vk::kLWin, "LWin");
  t[n++] = other(vk::kRWin, "RWin");
  for (size_t i = 0; i < 10; ++i) {
    t[n++] = sign(static_cast<uint16_t>(vk::kNumpad0 + i), kNumpadNames.substr(i * 4, 4),
                  kDigits[i], kDigits[i]);
  }
  t[n++] = sign(0x6A, "Multiply", '*', '*');
  t[n++] = sign(0x6B, "Add", '+', '+');
  t[n++] = other(0x6C, "Separator");
  t[n++] = sign(0x6D, "Subtract", '-', '-');
  t[n++] = sign(0x6E, "Decimal", '.', '.');
  t[n++] = sign(0x6F, "Divide", '/', '/');
  for (size_t i = 0; i < 24; ++i) {
    std::string_view name = kFunctionNames.substr(i * 3, 3);
    if (name.back() == ' ') name.remove_suffix(1);
    t[n++] = other(static_cast<uint16_t>(vk::kF1 + i), name);
  }
  t[n++] = other(vk::kNumLock, "NumLock");
  t[n++] = other(vk::kScroll, "ScrollLock");
  t[n++] = other(vk::kLShift, "LShift");
  t[n++] = other(vk::kRShift, "RShift");
  t[n++] = other(vk::kLControl, "LCtrl");
  t[n++] = other(vk::kRControl, "RCtrl");
  t[n++] = other(vk::kLMenu, "LAlt");
  t[n++] = other(vk::kRMenu, "RAlt");
  t[n++] = sign(0xBA, "Semicolon", ';', ':');
  t[n++] = sign(0xBB, "Equals", '=', '+');
  t[n++] = sign(0xBC, "Comma", ',', '<');
  t[n++] = sign(0xBD, "Minus", '-', '_');
  t[n++] = sign(0xBE, "Period", '.', '>');
  t[n++] = sign(0xBF, "Slash", '/', '?');
  t[n++] = sign(0xC0, "Grave", '`', '~');
  t[n++] = sign(0xDB, "LeftBracket", '[', '{');
  t[n++] = sign(0xDC, "Backslash", '\\', '|');
  t[n++] = sign(0xDD, "RightBracket", ']', '}');
  t[n++] = sign(0xDE, "Quote", '\'', '"');
  t[n++] = sign(0xE2, "Oem102", '\\', '|');
  t[n++] = other(vk::kPacket, "Packet");
  return t;
}

constexpr std::array<VirtualKey, kTableSize> kTable = make_table();

constexpr std::array<int16_t, 256> make_index() {
  std::array<int16_t, 256> index{};
  for (auto& slot : index) slot = -1;
  for (size_t i = 0; i < kTable.size(); ++i) index[kTable[i].vk] = static_cast<int16_t>(i);
  return index;
}

constexpr std::array<int16_t, 256> kIndex = make_index();

static_assert(kTable.back().vk == vk::kPacket, "the table is full");

}  // namespace

std::span<const VirtualKey> virtual_keys() { return kTable; }

const VirtualKey* find_virtual_key(uint16_t vk) {
  if (vk >= kIndex.size() || kIndex[vk] < 0) return nullptr;
  return &kTable[static_cast<size_t>(kIndex[vk])];
}

const VirtualKey* find_virtual_key(std::string_view name) {
  for (const VirtualKey& key : kTable) {
    if (key.name.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) {
      same = core::ascii_lower(key.name[i]) == core::ascii_lower(name[i]);
    }
    if (same) return &key;
  }
  return nullptr;
}

std::optional<CharacterKey> key_for_character(char32_t c) {
  // The main block first, so a digit or sign comes from the top row and not
  // from the keypad.
  for (const VirtualKey& key : kTable) {
    if (key.vk >= vk::kNumpad0 && key.vk <= 0x6F) continue;
    if (key.normal == c && !core::is_special_key(key.normal)) return CharacterKey{key.vk, false};
    if (key.shifted == c && !core::is_special_key(key.shifted)) return CharacterKey{key.vk, true};
  }
  return std::nullopt;
}

}  // namespace kiv::tsf
