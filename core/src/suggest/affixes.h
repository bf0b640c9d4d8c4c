// The roman letter core of an input: from its first to its last ASCII
// letter, with the non-letters before and after it. The pipeline, the
// ranking and the learning from commits all work on the core.
#pragma once

#include <string>
#include <string_view>

namespace kiv::core {

struct RomanAffixes {
  std::string lead;  // before the first ASCII letter; the whole input when it has none
  std::string core;  // first to last ASCII letter, whatever stands between them
  std::string tail;  // after the last ASCII letter
};

RomanAffixes split_affixes(std::string_view roman);

// True when the text holds an ASCII capital A to Z.
bool has_ascii_capital(std::string_view text);

}  // namespace kiv::core
