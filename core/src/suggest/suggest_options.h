// What one suggestion request asks for, and the English rows' answer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/src/records/settings.h"

namespace kiv::core {

// What the composer asks of one suggestion request.
struct SuggestOptions {
  uint64_t max_suggestions = 7;
  TypingMode typing_mode = TypingMode::Dictionary;
  bool remember_picks = true;
  bool english_words = true;
  bool smart_suggestions = true;
};

// The options the user's settings ask for: the one mapping from settings
// to requests, for the session and every tool that suggests as it does.
SuggestOptions suggest_options(const Settings& settings);

// English rows for a letter core: Bangla spellings, and whether the Bangla
// reading of the input goes first (the rows then follow the first candidate).
struct EnglishCandidates {
  std::vector<std::string> texts;
  bool bangla_first = false;
};

}  // namespace kiv::core
