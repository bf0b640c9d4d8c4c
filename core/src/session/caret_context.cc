/*
 * Passes Bangla text work on to the text module and returns plain strings, so callers need none of
 * its types.
 */
#include "core/src/session/caret_context.h"

#include "core/src/text/bangla_text.h"

namespace kiv::core {

// The string is built once and lives on, so the returned reference stays valid.
const std::string& sentence_start_word() {
  static const std::string word(kSentenceStart);
  return word;
}

std::vector<std::string> caret_context(std::string_view text_before) {
  return next_word_context(text_before);
}

std::vector<std::string> bangla_words(std::string_view text) {
  std::vector<std::string> words;
  // Joins the groups into one list, moving the words out; the borders between groups are lost.
  for (WordGroup& group : split_bangla_words(text)) {
    for (std::string& word : group) words.push_back(std::move(word));
  }
  return words;
}

}  // namespace kiv::core
