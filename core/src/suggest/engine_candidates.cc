// Candidate generation: the dictionary words a roman text can stand for,
// found by the search-rule pattern, plus stem and suffix joins, closest to
// the plain conversion first.
#include <algorithm>
#include <tuple>

#include "core/src/base/unicode.h"
#include "core/src/base/utf.h"
#include "core/src/suggest/engine.h"

namespace kiv::core {
namespace {

// The cap is applied after sorting by distance, so the words farthest from the plain conversion
// are the ones dropped.
constexpr size_t kMaxGenerated = 80;
constexpr size_t kFirstCandidates = 40;

}  // namespace

std::string Engine::search_pattern(std::string_view roman) const {
  return parse_phonetic(search_rules_, roman);
}

// The lock is released while the pattern compiles, so two threads may both compile the same text;
// the later store wins, and both results come from the same pattern. The shared pointer keeps a
// search alive for its caller even after the cache drops the entry.
std::shared_ptr<const CompiledSearch> Engine::compiled_search(std::string_view roman) {
  {
    std::lock_guard lock(cache_mutex_);
    if (auto hit = caches_.searches.find(roman)) return *hit;
  }
  auto search = std::make_shared<const CompiledSearch>(search_pattern(roman));
  std::lock_guard lock(cache_mutex_);
  caches_.searches.put(std::string(roman), search);
  return search;
}

std::vector<std::string> Engine::dictionary_matches(std::string_view roman) {
  {
    std::lock_guard lock(cache_mutex_);
    if (auto hit = caches_.matches.find(roman)) return std::move(*hit);
  }
  std::vector<std::string> result;
  // The empty test must come first, since an empty text has no first scalar to pick tables by.
  // With no tables nothing is compiled, and the empty result is cached like any other.
  const std::span<const std::string_view> tables =
      roman.empty() ? std::span<const std::string_view>() : first_letter_tables(first_scalar(roman));
  if (!tables.empty()) {
    std::unordered_set<std::string_view> seen;
    for (uint32_t index : compiled_search(roman)->search(dictionary_, tables, SearchAutomaton::Reach::kWhole)) {
      const std::string_view word = dictionary_.word(index);
      // A word listed in several tables is kept once, at its first place in scan order.
      if (seen.insert(word).second) result.emplace_back(word);
    }
  }
  std::lock_guard lock(cache_mutex_);
  caches_.matches.put(std::string(roman), result);
  return result;
}

std::vector<Candidate> Engine::generate_candidates(std::string_view roman) {
  {
    std::lock_guard lock(cache_mutex_);
    if (auto hit = caches_.candidates.find(roman)) return std::move(*hit);
  }
  std::vector<std::string> words = dictionary_matches(roman);
  std::unordered_set<std::string> seen(words.begin(), words.end());
  std::vector<std::tuple<std::string, std::string, std::string>> joins;  // joined, roman stem, stem word

  const std::u32string chars = utf8_to_utf32(roman);
  // Tries each split, longest stem first: three letters "abc" give "ab" + "c", then "a" + "bc".
  // Texts under two scalars start at 0 and skip the loop, so the unsigned counter never wraps.
  for (size_t s = chars.size() >= 2 ? chars.size() - 1 : 0; s >= 1; --s) {
    const std::string suffix = to_lower_full(utf32_to_utf8(std::u32string_view(chars).substr(s)));
    const auto bangla = suffixes_.find(suffix);
    if (bangla == suffixes_.end()) continue;
    const std::string stem = utf32_to_utf8(std::u32string_view(chars).substr(0, s));
    // No lock may be held here: dictionary_matches takes cache_mutex_ itself, and that mutex is
    // not recursive.
    for (const std::string& word : dictionary_matches(stem)) {
      std::string joined = join_suffix(word, bangla->second);
      // A join that equals a dictionary match or an earlier join is skipped, so the longest stem
      // giving a word is the one recorded for it.
      if (!seen.insert(joined).second) continue;
      words.push_back(joined);
      joins.emplace_back(std::move(joined), stem, word);
    }
  }

  const std::u32string plain = utf8_to_utf32(phonetic(roman));
  std::vector<Candidate> candidates;
  candidates.reserve(words.size());
  for (std::string& word : words) {
    const uint64_t distance = edit_distance(plain, utf8_to_utf32(word));
    candidates.push_back({std::move(word), distance});
  }
  // Stability matters for equal distances: whole matches stay ahead of joins, and joins from
  // longer stems ahead of those from shorter ones.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  if (candidates.size() > kMaxGenerated) candidates.resize(kMaxGenerated);

  std::lock_guard lock(cache_mutex_);
  caches_.candidates.put(std::string(roman), candidates);
  // Every join is recorded, even one cut by the cap. Storing them under the same lock as the
  // candidates means that a thread that hits the cached list finds its joins present, as the early
  // return above records none.
  for (auto& [joined, stem, word] : joins) {
    caches_.stem_joins.insert_or_assign(std::move(joined), StemJoin{std::move(stem), std::move(word)});
  }
  return candidates;
}

std::vector<std::string> Engine::first_candidates(std::string_view roman) {
  std::vector<Candidate> candidates = generate_candidates(roman);
  std::vector<std::string> words;
  const size_t n = std::min(candidates.size(), kFirstCandidates);
  words.reserve(n);
  for (size_t i = 0; i < n; ++i) words.push_back(std::move(candidates[i].word));
  return words;
}

}  // namespace kiv::core
