// English rows: English words typed in roman letters, offered in Bangla
// letters, and the dictionary's Bangla reading of a roman word.
#include <algorithm>

#include "core/src/base/unicode.h"
#include "core/src/base/utf.h"
#include "core/src/suggest/engine.h"

namespace kiv::core {

// Looks for the whole word first, then for a known stem with an English inflection, then for a
// known prefix with a suffix from the suffix map. The first step that succeeds decides, and only
// the last two work out the order by asking bangla_meaning.
std::optional<EnglishCandidates> Engine::english_candidates(std::string_view core) {
  if (core.size() < 2 || !is_plain_case(core)) return std::nullopt;
  const std::string key = to_lower_full(core);
  std::vector<std::string> texts;
  {
    // Held through the copying of spellings, because set_english_edits may change the entries
    // these pointers lead to.
    std::shared_lock lock(english_mutex_);
    if (const EnglishWord* word = english_.merged(key)) {
      return EnglishCandidates{word->bn, word->bangla_first};
    }
    bool found = false;
    for (const auto& [stem, suffix] : english_inflections(key)) {
      const EnglishWord* word = english_.merged(stem);
      if (word == nullptr) continue;
      for (const std::string& spelling : word->bn) texts.push_back(join_english_suffix(spelling, suffix));
      found = true;
      break;
    }
    if (!found) {
      const std::u32string chars = utf8_to_utf32(key);
      // Longest prefix first, never under three scalars: five letters are split 4 + 1, then 3 + 2.
      // A prefix without a usable suffix does not end the search.
      for (size_t k = chars.size() >= 4 ? chars.size() - 1 : 0; k >= 3; --k) {
        const std::string prefix = utf32_to_utf8(std::u32string_view(chars).substr(0, k));
        const EnglishWord* word = english_.merged(prefix);
        if (word == nullptr) continue;
        const std::string rest = utf32_to_utf8(std::u32string_view(chars).substr(k));
        auto bangla = suffixes_.end();
        // A final "e" may belong to the suffix as well: for "name" + "r" the map is asked for "er"
        // before "r".
        if (prefix.back() == 'e') bangla = suffixes_.find("e" + rest);
        if (bangla == suffixes_.end()) bangla = suffixes_.find(rest);
        if (bangla == suffixes_.end()) continue;
        for (const std::string& spelling : word->bn) texts.push_back(join_suffix(spelling, bangla->second));
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
  }
  // The allowed distance grows with length but is at least 2: five letters give 2, nine give 3.
  // The English lock is already released here, as bangla_meaning takes the cache lock.
  const uint64_t distance = std::max<uint64_t>(2, scalar_count(core) / 3);
  const bool bangla_first = bangla_meaning(core, texts, distance).has_value();
  return EnglishCandidates{std::move(texts), bangla_first};
}

std::vector<EnglishRow> Engine::english_rows() const {
  std::shared_lock lock(english_mutex_);
  return english_.rows();
}

std::optional<EnglishWord> Engine::english_shipped(std::string_view word) const {
  std::shared_lock lock(english_mutex_);
  return english_.shipped(word);
}

std::optional<std::string> Engine::bangla_meaning(std::string_view word,
                                                  const std::vector<std::string>& exclude,
                                                  uint64_t max_distance) {
  if (word.empty()) return std::nullopt;
  // The first generated candidate is the dictionary word closest to the
  // plain conversion; its distance is the edit distance to it.
  std::vector<Candidate> candidates = generate_candidates(word);
  if (candidates.empty()) return std::nullopt;
  Candidate& first = candidates.front();
  // Only the closest candidate counts. If it is excluded the answer is none, not the next
  // candidate, so a word that merely repeats an English spelling does not put Bangla first.
  if (std::find(exclude.begin(), exclude.end(), first.word) != exclude.end()) return std::nullopt;
  if (first.distance > max_distance) return std::nullopt;
  return std::move(first.word);
}

}  // namespace kiv::core
