// Finding the Bangla words of a text, for learning and for next-word
// prediction. Pure functions, one linear pass each.
//
// A word is a run of Bangla word characters (the Bengali block without the
// Bengali digits, plus the zero-width non-joiner and joiner) on one line of
// normalised text, with the non-joiners at its ends removed. Words stand in
// one group when only whitespace separates them; any other character (Latin
// letters, digits of any script, the danda, punctuation) and a line end
// break the group.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kiv::core {

// Next-word prediction and learning take it as the start of a sentence.
inline constexpr std::string_view kSentenceStart = "<s>";

// Drops every zero-width joiner, and writes ড, ঢ or য directly followed by the
// nukta as ড়, ঢ় or য়, and ে directly followed by া or ৗ as ো or ৌ. "Directly"
// refers to the input: a joiner between the two parts keeps them apart.
// Every other byte is copied as it is.
std::string normalize_bangla_text(std::string_view text);

using WordGroup = std::vector<std::string>;

// The groups of Bangla words in text order; no group is empty. Lines end at
// LF, with a CR before it belonging to the line end.
std::vector<WordGroup> split_bangla_words(std::string_view text);
// Every Bangla word of the text, all groups and lines, in order.
std::vector<std::string> bangla_words(std::string_view text);

// The next-word context of the text before the caret, looking only at the
// part after its last line feed: its last one or two words when that part
// ends with a Bangla letter (trailing whitespace aside); {kSentenceStart}
// when it ends with anything else, is empty, or is whitespace after a line
// feed; nothing when the whole text is whitespace without a line feed.
std::vector<std::string> next_word_context(std::string_view text);

}  // namespace kiv::core
