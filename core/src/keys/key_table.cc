/*
 * Holds the constant tables of special keys and typing keys and the lookups over them. Finding a
 * special key by its code indexes straight into the table, so the entries must stay in key code
 * order; the other lookups scan and take the first match. Entries are handed out as pointers or
 * spans into the tables themselves, so callers may compare them by address and never free them.
 */
#include "core/src/keys/key_table.h"

#include <array>

namespace kiv::core {
namespace {

// Key kinds 1 to 9 name the special keys in key code order; the C header
// (core/src/capi/kiv.h) gives the same numbers as KIV_KEY_*.
constexpr std::array<SpecialKey, 10> kSpecialKeys = {{
    {kKeySpace, "Space", 0x20, 1, "space"},
    {kKeyEnter, "Enter", 0x0D, 2, "enter"},
    {kKeyBackspace, "Backspace", 0x08, 3, "backspace"},
    {kKeyEsc, "Esc", 0x1B, 4, ""},
    {kKeyTab, "Tab", 0x09, 5, "tab"},
    {kKeyUp, "Up", 0x26, 6, ""},
    {kKeyDown, "Down", 0x28, 7, ""},
    {kKeyLeft, "Left", 0x25, 8, ""},
    {kKeyRight, "Right", 0x27, 9, ""},
    {kKeyOther, "Other", 0, 10, ""},
}};
// special_key_entry uses the distance from kKeySpace as the index. This catches a wrong first or
// last entry at compile time; the order of those between is not checked here.
static_assert(kSpecialKeys.front().code == kKeySpace && kSpecialKeys.back().code == kKeyOther);

// 26 letters, 10 digits and 11 punctuation keys make 47. A new key needs a larger size, or the
// write past the end stops the compile.
constexpr std::array<TypingKey, 47> kTypingKeys = [] {
  std::array<TypingKey, 47> keys{};
  constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  constexpr std::string_view kDigits = "0123456789";
  constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";
  size_t n = 0;
  for (size_t i = 0; i < kLetters.size(); ++i) {
    // The virtual key of a letter is its capital's ASCII code, and adding 32 gives the small
    // letter: 'A' is 65 and 'a' is 97.
    keys[n++] = {kLetters.substr(i, 1), static_cast<uint16_t>(kLetters[i]),
                 static_cast<char>(kLetters[i] + 32), kLetters[i]};
  }
  for (size_t i = 0; i < kDigits.size(); ++i) {
    // Both strings are indexed by the digit's value, so index 7 pairs '7' with '&'.
    keys[n++] = {kDigits.substr(i, 1), static_cast<uint16_t>(kDigits[i]), kDigits[i],
                 kShiftedDigits[i]};
  }
  constexpr TypingKey kPunctuation[] = {
      {"OEM3", 0xC0, '`', '~'},   {"MINUS", 0xBD, '-', '_'},  {"PLUS", 0xBB, '=', '+'},
      {"OEM4", 0xDB, '[', '{'},   {"OEM6", 0xDD, ']', '}'},   {"OEM5", 0xDC, '\\', '|'},
      {"OEM1", 0xBA, ';', ':'},   {"OEM7", 0xDE, '\'', '"'},  {"COMMA", 0xBC, ',', '<'},
      {"PERIOD", 0xBE, '.', '>'}, {"OEM2", 0xBF, '/', '?'},
  };
  for (const TypingKey& k : kPunctuation) keys[n++] = k;
  return keys;
}();

}  // namespace

std::span<const SpecialKey> special_keys() { return kSpecialKeys; }

const SpecialKey* special_key_entry(KeyCode code) {
  if (!is_special_key(code)) return nullptr;
  // special_key first brings codes past the end down to kKeyOther, so the index is at most 9.
  return &kSpecialKeys[special_key(code) - kKeySpace];
}

const SpecialKey* special_key_named(std::string_view name) {
  for (const SpecialKey& k : kSpecialKeys) {
    if (k.name == name) return &k;
  }
  return nullptr;
}

const SpecialKey* special_key_onscreen(std::string_view onscreen_name) {
  // An empty on-screen name marks a key that keyboard does not show, so an empty query must not
  // match one.
  if (onscreen_name.empty()) return nullptr;
  for (const SpecialKey& k : kSpecialKeys) {
    if (k.onscreen == onscreen_name) return &k;
  }
  return nullptr;
}

const SpecialKey* special_key_of_virtual_key(uint16_t virtual_key) {
  // Zero is what "other" stores for having no virtual key, so it must not be found by it.
  if (virtual_key == 0) return nullptr;
  for (const SpecialKey& k : kSpecialKeys) {
    if (k.virtual_key == virtual_key) return &k;
  }
  return nullptr;
}

KeyCode key_code_of_kind(int32_t kind, uint32_t code_point) {
  if (kind == 0) {
    // Without the upper limit a code point of 0x110000 would pass through as kKeySpace.
    const bool scalar = code_point <= 0x10FFFF && (code_point < 0xD800 || code_point > 0xDFFF);
    return scalar ? code_point : kKeyOther;
  }
  for (const SpecialKey& k : kSpecialKeys) {
    if (k.kind == kind) return k.code;
  }
  return kKeyOther;
}

std::span<const TypingKey> typing_keys() { return kTypingKeys; }

const TypingKey* typing_key_of_virtual_key(uint16_t virtual_key) {
  for (const TypingKey& k : kTypingKeys) {
    if (k.virtual_key == virtual_key) return &k;
  }
  return nullptr;
}

std::optional<KeyForChar> key_for_char(char32_t ch) {
  if (ch < 0x21 || ch > 0x7E) return std::nullopt;
  for (const TypingKey& k : kTypingKeys) {
    // For 'Z' the letter key fails this test and matches on its shifted character, so the result
    // says Shift is needed.
    if (ch == static_cast<char32_t>(k.normal)) return KeyForChar{&k, false};
    if (ch == static_cast<char32_t>(k.shifted)) return KeyForChar{&k, true};
  }
  return std::nullopt;
}

}  // namespace kiv::core
