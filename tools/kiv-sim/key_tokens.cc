/*
 * Reads a text of key tokens into virtual keys, each with the keyboard as it stands while that key
 * is down. parse_sim_keys walks the text once, sending {...} tokens to braced_key and other
 * characters to character_key; each token gets a fresh SimKey, so no modifier carries over to the
 * next one. The first token that does not read ends the parse with an error.
 */
#include "tools/kiv-sim/key_tokens.h"

#include "core/src/base/utf.h"
#include "core/src/keys/key_table.h"
#include "tsf/src/virtual_keys.h"

namespace kiv::sim {

namespace {

namespace vk = tsf::vk;

void hold(tsf::KeyboardSnapshot& keyboard, std::initializer_list<uint16_t> keys) {
  for (uint16_t key : keys) keyboard.press(key);
}

// A character on the US layout; false for one no key types.
bool character_key(char32_t c, SimKey& key) {
  const std::optional<core::KeyForChar> found = core::key_for_char(c);
  if (!found) return false;
  key.vk = found->key->virtual_key;
  // Shift is added to whatever is held already, so {Ctrl+A} has both Ctrl and Shift down, {Ctrl+a}
  // Ctrl alone.
  if (found->shifted) hold(key.keyboard, {vk::kShift, vk::kLShift});
  return true;
}

bool modifier(std::string_view name, tsf::KeyboardSnapshot& keyboard) {
  if (name == "Shift") {
    hold(keyboard, {vk::kShift, vk::kLShift});
  } else if (name == "Ctrl") {
    hold(keyboard, {vk::kControl, vk::kLControl});
  } else if (name == "Alt") {
    hold(keyboard, {vk::kMenu, vk::kLMenu});
  } else if (name == "AltGr" || name == "RAlt") {
    hold(keyboard, {vk::kMenu, vk::kRMenu, vk::kControl, vk::kLControl});
  } else if (name == "Win") {
    hold(keyboard, {vk::kLWin});
  } else if (name == "Caps") {
    keyboard.toggle_on(vk::kCapital);
  } else if (name == "Num") {
    keyboard.toggle_on(vk::kNumLock);
  } else {
    return false;
  }
  return true;
}

core::Result<SimKey> braced_key(std::string_view token) {
  SimKey key;
  key.token = std::string(token);
  std::string_view inner = token.substr(1, token.size() - 2);
  for (;;) {
    // "Ctrl++" loses "Ctrl+" in the first round; the "+" left over is found at 0 and ends the loop
    // as the key itself.
    const size_t plus = inner.find('+');
    // "+" alone, or a name after the last modifier, is the key itself.
    if (plus == std::string_view::npos || plus + 1 == inner.size() || plus == 0) break;
    if (!modifier(inner.substr(0, plus), key.keyboard)) {
      return core::Error::invalid("not a modifier: " + std::string(inner.substr(0, plus)) +
                                  " in " + key.token);
    }
    inner.remove_prefix(plus + 1);
  }
  size_t pos = 0;
  const char32_t first = core::decode_utf8(inner, pos);
  // One character that fills the whole name is looked up by what it types; "F1" has a byte left
  // after the F and is looked up as a key name.
  if (pos == inner.size() && !inner.empty()) {
    if (!character_key(first, key)) {
      return core::Error::invalid("no key types " + std::string(inner) + " in " + key.token);
    }
  } else if (const std::optional<uint16_t> named = tsf::virtual_key_named(inner)) {
    key.vk = *named;
  } else {
    return core::Error::invalid("not a key: " + std::string(inner) + " in " + key.token);
  }
  // Done last, as vk is known only now: the snapshot shows the key itself down too.
  key.keyboard.press(key.vk);
  return key;
}

}  // namespace

core::Result<std::vector<SimKey>> parse_sim_keys(std::string_view text) {
  std::vector<SimKey> keys;
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n') {
      ++pos;
      continue;
    }
    if (text[pos] == '{') {
      // The search starts past the first byte inside the braces, so {}} is the key that types a
      // closing brace.
      const size_t close = text.find('}', pos + 2);
      if (close == std::string_view::npos) {
        return core::Error::invalid("no closing brace: " + std::string(text.substr(pos)));
      }
      auto key = braced_key(text.substr(pos, close - pos + 1));
      if (!key.ok()) return key.take_error();
      keys.push_back(std::move(*key));
      pos = close + 1;
      continue;
    }
    const size_t start = pos;
    const char32_t c = core::decode_utf8(text, pos);
    SimKey key;
    key.token = std::string(text.substr(start, pos - start));
    if (!character_key(c, key)) return core::Error::invalid("no key types " + key.token);
    key.keyboard.press(key.vk);
    keys.push_back(std::move(key));
  }
  return keys;
}

}  // namespace kiv::sim
