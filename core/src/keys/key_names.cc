/*
 * Turns key script text into key presses and back. parse_keys cuts the text at spaces and tabs; a
 * token in braces goes to parse_braced, which reads modifiers and then one key name, and any other
 * token gives one key press per character. key_text goes the other way and adds braces where a
 * bare character would not do. Both directions share kModifierNames and natural_modifiers, so a
 * change to either one affects reading and writing together.
 */
#include "core/src/keys/key_names.h"

#include <array>
#include <utility>

#include "core/src/base/utf.h"
#include "core/src/keys/key_table.h"

namespace kiv::core {
namespace {

// Read as well as the table's names; never written.
constexpr std::pair<std::string_view, KeyCode> kAliases[] = {{"BS", kKeyBackspace}};

// Alt and Win set the same bit, so after reading they cannot be told apart; key_text leaves out
// "Win" so that the bit is written once, as Alt. The order here is the order in which key_text
// writes modifiers.
constexpr std::array<std::pair<std::string_view, Modifiers>, 5> kModifierNames = {{
    {"Shift", kShift},
    {"Ctrl", kCtrl},
    {"AltGr", kAltGr},
    {"Alt", kAltOrWin},
    {"Win", kAltOrWin},
}};

Modifiers natural_modifiers(char32_t ch) { return ch >= 'A' && ch <= 'Z' ? kShift : 0; }

// One scalar value, or none.
std::optional<char32_t> single_char(std::string_view text) {
  if (text.empty() || !is_valid_utf8(text)) return std::nullopt;
  size_t pos = 0;
  const char32_t ch = decode_utf8(text, pos);
  // Bytes left over mean a second character, so "ab" is not a single key.
  if (pos != text.size()) return std::nullopt;
  return ch;
}

Result<KeyPress> parse_braced(std::string_view inner, std::string_view token) {
  KeyPress key;
  // The last "+" that has something after it ends the modifiers, so that
  // {Ctrl++} is Ctrl with the plus key.
  size_t split = inner.size() > 1 ? inner.rfind('+', inner.size() - 2) : std::string_view::npos;
  // For "Ctrl++" the search starts at index 4 and finds the plus there, which leaves "Ctrl" as the
  // modifiers and "+" as the name. A lone "+" skips the search and is the name itself.
  std::string_view name = inner;
  if (split != std::string_view::npos) {
    std::string_view mods = inner.substr(0, split);
    name = inner.substr(split + 1);
    while (!mods.empty()) {
      const size_t plus = mods.find('+');
      const std::string_view mod = mods.substr(0, plus);
      bool known = false;
      for (const auto& [text, bit] : kModifierNames) {
        if (mod == text) {
          key.modifiers |= bit;
          known = true;
        }
      }
      if (!known) return Error::invalid("unknown modifier \"" + std::string(mod) + "\" in " + std::string(token));
      mods = plus == std::string_view::npos ? std::string_view() : mods.substr(plus + 1);
    }
  }
  if (const SpecialKey* special = special_key_named(name)) {
    key.code = special->code;
    return key;
  }
  for (const auto& [text, code] : kAliases) {
    if (name == text) {
      key.code = code;
      return key;
    }
  }
  if (auto ch = single_char(name)) {
    key.code = *ch;
    // Added to the modifiers already read, so {Ctrl+K} carries both Ctrl and Shift.
    key.modifiers |= natural_modifiers(*ch);
    return key;
  }
  return Error::invalid("unknown key \"" + std::string(name) + "\" in " + std::string(token));
}

}  // namespace

Result<std::vector<KeyPress>> parse_keys(std::string_view text) {
  std::vector<KeyPress> keys;
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == ' ' || text[pos] == '\t') {
      ++pos;
      continue;
    }
    size_t end = text.find_first_of(" \t", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view token = text.substr(pos, end - pos);
    pos = end;
    // The length test leaves "{}" to the plain branch below, where it reads as two character keys.
    if (token.size() > 2 && token.front() == '{' && token.back() == '}') {
      auto key = parse_braced(token.substr(1, token.size() - 2), token);
      if (!key.ok()) return key.take_error();
      keys.push_back(*key);
      continue;
    }
    if (!is_valid_utf8(token)) return Error::invalid("a key token is not valid UTF-8");
    size_t at = 0;
    while (at < token.size()) {
      const char32_t ch = decode_utf8(token, at);
      keys.push_back(KeyPress{ch, natural_modifiers(ch)});
    }
  }
  return keys;
}

std::string key_text(const KeyPress& key) {
  std::string mods;
  Modifiers shown = key.modifiers;
  // Shift that the capital itself implies is not written: Ctrl and Shift with K becomes {Ctrl+K},
  // and reading that adds Shift again.
  const bool natural_shift = !is_special_key(key.code) && natural_modifiers(key.code) == kShift;
  if (natural_shift) shown &= ~kShift;
  for (const auto& [text, bit] : kModifierNames) {
    if ((shown & bit) != 0 && text != "Win") mods.append(text).push_back('+');
  }
  std::string name;
  if (const SpecialKey* special = special_key_entry(key.code)) {
    name = special->name;
  } else {
    append_utf8(name, key.code);
  }
  if (mods.empty() && !is_special_key(key.code) && key.code != '{' && key.code != ' ') return name;
  return "{" + mods + name + "}";
}

}  // namespace kiv::core
