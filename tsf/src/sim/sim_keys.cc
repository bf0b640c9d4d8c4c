/*
 * Turns script text into key presses with keyboard snapshots, and into actions. parse_sim_steps
 * splits at whitespace and sends each token either to parse_sim_action or to parse_sim_keys, which
 * may yield several keys for one token. A braced key has its modifiers peeled off from the left
 * before the rest is read as a character or a key name. Each snapshot starts empty, so no modifier
 * or lock carries over from one key to the next. The first token that fails ends the parse, and
 * the steps read so far are dropped.
 */
#include "tsf/src/sim/sim_keys.h"

#include "core/src/base/utf.h"
#include "core/src/keys/key_table.h"
#include "tsf/src/virtual_keys.h"

namespace kiv::tsf::sim {

namespace {



void hold(KeyboardSnapshot& keyboard, std::initializer_list<uint16_t> keys) {
  for (uint16_t key : keys) keyboard.press(key);
}

// A character on the US layout; false for one no key types.
bool character_key(char32_t c, SimKey& key) {
  // Sets the virtual key but does not press it; the caller does that. Shift is added to what the
  // snapshot already holds, so modifiers from a braced token stay down.
  const std::optional<core::KeyForChar> found = core::key_for_char(c);
  if (!found) return false;
  key.vk = found->key->virtual_key;
  if (found->shifted) hold(key.keyboard, {vk::kShift, vk::kLShift});
  return true;
}

bool modifier(std::string_view name, KeyboardSnapshot& keyboard) {
  if (name == "Shift") {
    // The general code and the left-hand one both go down, as the system's keyboard state shows a
    // held left Shift.
    hold(keyboard, {vk::kShift, vk::kLShift});
  } else if (name == "Ctrl") {
    hold(keyboard, {vk::kControl, vk::kLControl});
  } else if (name == "Alt") {
    hold(keyboard, {vk::kMenu, vk::kLMenu});
  } else if (name == "AltGr" || name == "RAlt") {
    // Left Ctrl goes down with right Alt, so the snapshot reads as AltGr and not as a plain Alt.
    hold(keyboard, {vk::kMenu, vk::kRMenu, vk::kControl, vk::kLControl});
  } else if (name == "Win") {
    hold(keyboard, {vk::kLWin});
  } else if (name == "Caps") {
    keyboard.toggle_on(vk::kCapital);
  } else if (name == "Num") {
    keyboard.toggle_on(vk::kNumLock);
  } else {
    // Names match exactly, case included; an unknown one leaves the snapshot as it was.
    return false;
  }
  return true;
}

// The token must carry both braces with at least one character between them, which the search in
// parse_sim_keys ensures.
core::Result<SimKey> braced_key(std::string_view token) {
  SimKey key;
  key.token = std::string(token);
  std::string_view inner = token.substr(1, token.size() - 2);
  // Takes one modifier per round. For "Ctrl++" the first plus is at 4 of 6 units, so Ctrl is held
  // and "+" remains; its plus is at 0, which ends the loop.
  for (;;) {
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
  // If decoding one character uses up the whole rest, it is a character key, as in "a"; "F1"
  // leaves a unit over and is looked up by name.
  const char32_t first = core::decode_utf8(inner, pos);
  if (pos == inner.size() && !inner.empty()) {
    if (!character_key(first, key)) {
      return core::Error::invalid("no key types " + std::string(inner) + " in " + key.token);
    }
  } else if (const std::optional<uint16_t> named = virtual_key_named(inner)) {
    key.vk = *named;
  } else {
    return core::Error::invalid("not a key: " + std::string(inner) + " in " + key.token);
  }
  // Pressed last because the virtual key is known only now, and the snapshot must show the key
  // itself down.
  key.keyboard.press(key.vk);
  return key;
}

// Tells actions from braced keys: "click:mic" passes, while "Shift+a" fails on its capital and "a"
// on its length.
bool is_action(std::string_view inner) {
  return !inner.empty() && inner[0] >= 'a' && inner[0] <= 'z' && inner.size() > 1 &&
         inner.find_first_of(":-") != std::string_view::npos;
}

std::optional<uint64_t> number(std::string_view text) {
  // Nine digits at most, so the largest value, 999999999, fits the 32-bit wait time without being
  // cut.
  if (text.empty() || text.size() > 9) return std::nullopt;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n;
}

}  // namespace

core::Result<SimAction> parse_sim_action(std::string_view text) {
  SimAction action;
  action.token = "{" + std::string(text) + "}";
  using Kind = SimAction::Kind;
  if (text == "end-composition") {
    action.kind = Kind::kEndComposition;
  } else if (text == "move-focus") {
    action.kind = Kind::kMoveFocus;
  } else if (text == "front:other") {
    action.kind = Kind::kFrontOther;
  } else if (text == "front:mine") {
    action.kind = Kind::kFrontMine;
  } else if (text.starts_with("wait:")) {
    // Skips the 5 units of "wait:"; an empty, signed or fractional time is refused.
    const std::optional<uint64_t> ms = number(text.substr(5));
    if (!ms) return core::Error::invalid("not a time in milliseconds: " + action.token);
    action.kind = Kind::kWait;
    action.wait_ms = static_cast<uint32_t>(*ms);
  } else if (text.starts_with("save-clipboard:")) {
    action.kind = Kind::kSaveClipboard;
    action.folder = std::string(text.substr(15));
    if (action.folder.empty()) return core::Error::invalid("no folder to save the clipboard in: " + action.token);
  } else if (text == "click:mic") {
    // Tested before the general "click:" branch, which demands an index. The kind stays at its
    // default, kClick, here and in the branches below.
    action.click = {ui::ClickAction::kToggleDictation, 0, 0};
  } else if (text.starts_with("click:")) {
    const std::string_view rest = text.substr(6);
    const size_t colon = rest.find(':');
    // For "click:row:2" the rest is "row:2", giving "row" and index 2. Without a second colon the
    // whole rest lands here and the missing index is reported.
    const std::string_view what = rest.substr(0, colon);
    const std::optional<uint64_t> index =
        colon == std::string_view::npos ? std::nullopt : number(rest.substr(colon + 1));
    if (!index) return core::Error::invalid("no index to click in " + action.token);
    if (what == "row") {
      action.click = {ui::ClickAction::kRow, 0, *index};
    } else if (what == "item") {
      // A tab above 4 matches no branch and ends in the error that lists the valid forms; the
      // limit also keeps the cast to 8 bits exact.
      action.click = {ui::ClickAction::kExtrasItem, 0, *index};
    } else if (what == "tab" && *index <= 4) {
      action.click = {ui::ClickAction::kExtrasTab, static_cast<uint8_t>(*index), 0};
    } else if (what == "cell") {
      action.click = {ui::ClickAction::kExtrasCell, 0, *index};
    } else {
      return core::Error::invalid(
          "click what? row:N, item:N, tab:0-4, cell:N or mic, not " + action.token);
    }
  } else {
    return core::Error::invalid("not an action: " + action.token);
  }
  return action;
}

core::Result<std::vector<SimStep>> parse_sim_steps(std::string_view text) {
  std::vector<SimStep> steps;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = text.find_first_not_of(" \t\n", pos);
    if (start == std::string_view::npos) break;
    size_t end = text.find_first_of(" \t\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view token = text.substr(start, end - start);
    pos = end;
    // The length test comes first, so that cutting off both braces leaves at least one character.
    if (token.size() > 2 && token.front() == '{' && token.back() == '}' &&
        is_action(token.substr(1, token.size() - 2))) {
      auto action = parse_sim_action(token.substr(1, token.size() - 2));
      if (!action.ok()) return action.take_error();
      steps.emplace_back(std::move(*action));
      continue;
    }
    auto keys = parse_sim_keys(token);
    if (!keys.ok()) return keys.take_error();
    for (SimKey& key : *keys) steps.emplace_back(std::move(key));
  }
  return steps;
}

core::Result<std::vector<SimKey>> parse_sim_keys(std::string_view text) {
  std::vector<SimKey> keys;
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n') {
      ++pos;
      continue;
    }
    if (text[pos] == '{') {
      // The search starts two units on, so the character right after the opening brace is never
      // taken as the closing one: "{}}" is the key "}".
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
    // Decoding moves pos past the character, however many bytes it has, so the token is those
    // bytes as written.
    const char32_t c = core::decode_utf8(text, pos);
    SimKey key;
    key.token = std::string(text.substr(start, pos - start));
    if (!character_key(c, key)) return core::Error::invalid("no key types " + key.token);
    key.keyboard.press(key.vk);
    keys.push_back(std::move(key));
  }
  return keys;
}

}  // namespace kiv::tsf::sim
