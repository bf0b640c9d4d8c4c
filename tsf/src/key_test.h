// The key test: the answer OnTestKeyDown gives at once for every key press,
// whether the text service eats it. A key it does not eat reaches the
// application untouched and never the engine. The rules are tried in the
// order of one list; each eats the key, leaves it to the application or
// passes it on to the next.
//
// UI thread; no I/O, and the only wait is the one bounded wait for the
// engine on the first key of the process.
#pragma once

#include <cstdint>

#include "tsf/src/com.h"
#include "tsf/src/key_mapping.h"

namespace kiv::tsf {

struct Service;

enum class KeyAnswer { kEaten, kNotEaten, kNext };

// What the rules know of the key; the code and modifiers are filled in by
// the rule that describes the key.
struct KeyTest {
  const Service& service;
  uint16_t vk = 0;
  bool has_context = false;
  KeyCode code = core::kKeyOther;
  Modifiers modifiers = 0;
};

using KeyRule = KeyAnswer (*)(KeyTest& key);

// `context` is the document the key goes to, or null when the host gave
// none.
bool test_key(const Service& service, uint16_t vk, ComUnknown* context);

}  // namespace kiv::tsf
