// The engine's caches of search results, and the user words. They only
// spare repeated searches: each entry equals what a fresh search gives, so
// the bounded ones may drop entries at any time. The stem joins are no
// cache (committing a joined word needs them) and keep every entry. Not
// locked here: the engine holds one mutex over all of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/src/suggest/candidates.h"
#include "core/src/suggest/dictionary_search.h"
#include "core/src/suggest/word_cache.h"

namespace kiv::core {

// The roman stem and Bangla stem word a joined word was made of.
struct StemJoin {
  std::string roman_stem;
  std::string stem_word;
};

using WordList = std::shared_ptr<const std::vector<std::string>>;

// The learned new words a letter core's pattern matched, valid while the
// list of new words is the one they were matched against.
struct LearnedMatches {
  WordList new_words;
  std::vector<std::string> matched;
};

struct EngineCaches {
  WordCache<std::vector<std::string>> matches;     // roman text -> dictionary matches
  WordCache<std::vector<Candidate>> candidates;    // roman text -> generated candidates
  WordCache<std::vector<std::string>> completions;  // letter core -> completion words
  std::unordered_map<std::string, StemJoin> stem_joins;  // joined word -> its parts
  std::unordered_map<std::string, std::string> user_words;  // lower-cased roman -> Bangla
  // Compiled patterns of the latest texts, shared by the dictionary
  // search, the learned words and the completions of one text.
  WordCache<std::shared_ptr<const CompiledSearch>> searches{32};
  WordCache<LearnedMatches> learned;
  WordList new_words;  // the learned list last matched against
};

}  // namespace kiv::core
