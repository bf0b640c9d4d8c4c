// The Bangla text utilities the composer needs, behind a header of their
// own: core/src/text/bangla_text.h and core/src/langdata/model.h both declare
// kiv::core::kSentenceStart, so no file can include both, and the composer
// needs the engine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kiv::core {

// "<s>", the word that stands for the start of a text.
const std::string& sentence_start_word();
// At most the last two Bangla words of the text before the caret, or the
// sentence start, or nothing (next_word_context).
std::vector<std::string> caret_context(std::string_view text_before);
// Every Bangla word of the text, all lines, in order.
std::vector<std::string> bangla_words(std::string_view text);

}  // namespace kiv::core
