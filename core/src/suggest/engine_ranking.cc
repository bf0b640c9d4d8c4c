// Candidate ranking: generated, roman-key, learned, fuzzy and completion
// words, scored by the language model in the context of the words before
// the caret and by the user's own counts, best first.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/src/base/unicode.h"
#include "core/src/base/utf.h"
#include "core/src/langdata/fuzzy_index.h"
#include "core/src/suggest/affixes.h"
#include "core/src/suggest/engine.h"
#include "core/src/suggest/ranking.h"
#include "core/src/text/bangla_text.h"
#include "core/src/text/skeleton.h"

namespace kiv::core {
namespace {

constexpr size_t kMaxRanked = 40;
constexpr size_t kMaxFuzzyIds = 40;
constexpr size_t kMaxCompletions = 3;
// The three limits below are compared with unigram_score, which is -0.05 times the model's cost. A
// word passes -6.5 with a cost below 130, -5.5 below 110 and -6.0 below 120, so completions have
// to be the most common words.
constexpr float kCommonExactScore = -6.5f;
constexpr float kCompletionScore = -5.5f;
constexpr float kPromotedScore = -6.0f;

struct Entry {
  RankedCandidate candidate;
  // Empty when the scoring model does not know the word. Such a word is scored with
  // unknown_word_score and cannot be promoted after the sort.
  std::optional<WordId> id;  // in the scoring model
};

// The collected words in the order of collection; the collection stays
// small (at most 80 + 24 + learned + 40 + 3), so lookups scan it.
class Collection {
 public:
  bool has(std::string_view word) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.candidate.word == word; });
  }
  // Does not look for duplicates; a caller that may bring a word twice asks has() first. The score
  // stays 0 until the whole collection is scored.
  void add(std::string word, CandidateKind kind, float cost) {
    entries_.push_back({{std::move(word), kind, cost, 0.0f}, std::nullopt});
  }
  std::vector<Entry>& entries() { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// Direct words come from the typed core itself or from the user's learned words. Only these can be
// promoted over fuzzy words and completions.
bool is_direct(const Entry& e) {
  return e.candidate.kind == CandidateKind::Generated || e.candidate.kind == CandidateKind::RomanKey ||
         e.candidate.kind == CandidateKind::Learned;
}

float unigram_score(const Model& model, uint32_t id) {
  return -0.05f * static_cast<float>(model.unigram_cost(id));
}

// Sort key of an f32 under the IEEE total order.
int32_t total_order_key(float f) {
  const int32_t bits = std::bit_cast<int32_t>(f);
  // The bits of a negative float grow as its value falls, so all but the sign are flipped: -1.0
  // then gets a larger key than -2.0, and -0.0 gets -1, just below the 0 of +0.0. Integer keys
  // also give a NaN a fixed place, where comparing floats would break the order the sort relies
  // on.
  return bits < 0 ? bits ^ 0x7fffffff : bits;
}

void move_to_front(std::vector<Entry>& entries, size_t at) {
  // A rotation rather than a swap, so the entries that are passed keep their order among
  // themselves.
  std::rotate(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(at),
              entries.begin() + static_cast<std::ptrdiff_t>(at) + 1);
}

}  // namespace

bool completes(const Model& model, WordId id) { return unigram_score(model, id) > kCompletionScore; }

// Gives at most two ids, the earlier word first. An unknown last word empties the context even if
// the one before it is known, since the model would otherwise take that one as the direct
// neighbour; an unknown earlier word just shortens the context to one id.
std::vector<uint32_t> context_word_ids(const Model& model, const std::vector<std::string>& words) {
  if (words.empty()) return {};
  const auto id_of = [&](const std::string& w) -> std::optional<uint32_t> {
    if (w == kSentenceStart) return kSentenceStartId;
    return model.word_id(w);
  };
  const auto last = id_of(words.back());
  if (!last) return {};
  if (words.size() < 2) return {*last};
  const auto earlier = id_of(words[words.size() - 2]);
  if (!earlier) return {*last};
  return {*earlier, *last};
}

// The learned new words that the core's pattern matches whole, in the order
// of the learned list.
std::vector<std::string> Engine::learned_matches(std::string_view core) {
  std::vector<std::string> new_words = personal_->new_words();
  if (new_words.empty()) return {};
  WordList list;
  std::optional<LearnedMatches> cached;
  {
    std::lock_guard lock(cache_mutex_);
    // The shared list is replaced only when its contents change, so its pointer serves as a
    // version number. Cached matches hold the list they were made from, which also keeps its
    // address from being reused.
    if (!caches_.new_words || *caches_.new_words != new_words) {
      caches_.new_words = std::make_shared<const std::vector<std::string>>(std::move(new_words));
    }
    list = caches_.new_words;
    cached = caches_.learned.find(core);
  }
  // This compares pointers, not words: matches made from an older list are dropped and searched
  // again below.
  if (cached && cached->new_words == list) return std::move(cached->matched);
  const std::shared_ptr<const CompiledSearch> search = compiled_search(core);
  std::vector<std::string> matched;
  for (const std::string& word : *list) {
    if (search->matches(word)) matched.push_back(word);
  }
  // The search ran without the lock, so two threads may both match the same core; the later result
  // simply replaces the earlier one.
  std::lock_guard lock(cache_mutex_);
  caches_.learned.put(std::string(core), {list, matched});
  return matched;
}

std::vector<std::string> Engine::scan_completions(const Model& model, std::string_view core) {
  struct Kept {
    std::string_view word;
    float score;
  };
  std::vector<Kept> kept;
  // Under the model the dictionary's ids belong to, the stored ids serve;
  // any other model is asked word by word.
  const bool stored_ids = model.bytes().data() == dictionary_model_;
  // Reads the first byte, so core must not be empty.
  const auto tables = first_letter_tables(static_cast<unsigned char>(core[0]));
  for (uint32_t index : compiled_search(core)->search(dictionary_, tables, SearchAutomaton::Reach::kLonger)) {
    const std::string_view word = dictionary_.word(index);
    const auto id = stored_ids ? dictionary_.model_id(index) : model.word_id(word);
    if (id && completes(model, *id)) kept.push_back({word, unigram_score(model, *id)});
  }
  // The sort is stable, so words of equal score stay in the order the search found them. The kept
  // views point into the dictionary and are copied into strings only for the few that are
  // returned.
  std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
    return total_order_key(a.score) > total_order_key(b.score);
  });
  std::vector<std::string> words;
  for (size_t i = 0; i < kept.size() && i < kMaxCompletions; ++i) words.emplace_back(kept[i].word);
  return words;
}

std::vector<std::string> Engine::rank_candidates(std::string_view core,
                                                 const std::vector<std::string>& context_words,
                                                 bool english_words) {
  const std::shared_ptr<const Model> model = current_model();
  // Without a model nothing can be scored, so the unranked candidates stand in. ranked_candidates
  // returns an empty list in that case instead.
  if (!model) return first_candidates(core);
  std::vector<RankedCandidate> ranked = rank_with(*model, core, context_words, english_words);
  std::vector<std::string> words;
  for (size_t i = 0; i < ranked.size() && i < kMaxRanked; ++i) words.push_back(std::move(ranked[i].word));
  return words;
}

std::vector<RankedCandidate> Engine::ranked_candidates(std::string_view core,
                                                       const std::vector<std::string>& context_words,
                                                       bool english_words) {
  const std::shared_ptr<const Model> model = current_model();
  if (!model) return {};
  return rank_with(*model, core, context_words, english_words);
}

// Works in four steps: collect words from each source with a cost, score them, sort them, then
// promote direct words. A word keeps the kind and cost of the first source that brought it, so the
// order of the sources matters.
std::vector<RankedCandidate> Engine::rank_with(const Model& model, std::string_view core,
                                               const std::vector<std::string>& context_words,
                                               bool english_words) {
  Weights weights;
  {
    std::shared_lock lock(weights_mutex_);
    // Copied under the lock, so one ranking uses one consistent set of weights even if they are
    // changed meanwhile.
    weights = weights_;
  }
  const std::vector<WordId> context = context_word_ids(model, context_words);
  std::optional<std::string_view> previous;
  if (!context_words.empty() && context_words.back() != kSentenceStart) previous = context_words.back();
  const std::u32string plain = utf8_to_utf32(phonetic(core));
  const auto typing = [&](std::string_view word) {
    return typing_distance(plain, utf8_to_utf32(word));
  };

  Collection collection;
  for (Candidate& c : generate_candidates(core)) {
    const float cost = weights.typing_weight * typing(c.word);
    collection.add(std::move(c.word), CandidateKind::Generated, cost);
  }

  const bool capital = has_ascii_capital(core);
  RomanRow roman_row;
  // A capital in the core leaves the row empty, which skips both the roman-key words and their
  // bonus during scoring; fuzzy words are skipped for capitals too.
  if (!capital) roman_row = model.roman_candidates(core);

  bool english = false;
  {
    const std::string key = to_lower_full(core);
    std::shared_lock lock(english_mutex_);
    if (english_.merged(key) != nullptr) {
      // With English words on, a core in the merged list keeps its roman-key words; with them off,
      // or when only the shipped list has the core, they are not collected. The row itself is
      // kept, so a word collected from another source can still earn its bonus.
      english = !english_words;
    } else {
      english = english_.shipped(key).has_value();
    }
  }
  if (!english) {
    for (const RomanCandidate entry : roman_row) {
      std::string word(model.word(entry.word));
      if (collection.has(word)) continue;
      const float cost = weights.typing_weight * typing(word);
      collection.add(std::move(word), CandidateKind::RomanKey, cost);
    }
  }

  for (std::string& word : learned_matches(core)) {
    if (!collection.has(word)) collection.add(std::move(word), CandidateKind::Learned, 0.0f);
  }

  const std::string skeleton = roman_skeleton(core);
  if (skeleton.size() >= 2 && !capital) {
    // The ids belong to this model, which may have been exchanged since the ranking began. They
    // are therefore turned into text here, and the scoring loop looks up that text in its own
    // model.
    if (const auto fuzzy_model = current_model()) {
      const WordIdList ids = fuzzy_word_ids(*fuzzy_model, skeleton);
      const float max_distance = static_cast<float>(weights.max_fuzzy_distance);
      for (uint32_t i = 0; i < ids.size() && i < kMaxFuzzyIds; ++i) {
        std::string word(fuzzy_model->word(ids[i]));
        if (collection.has(word) || !vowel_start_agrees(core, word)) continue;
        const float d = typing(word);
        if (d <= max_distance) {
          collection.add(std::move(word), CandidateKind::Fuzzy,
                         weights.fuzzy_base + weights.fuzzy_per_distance * d);
        }
      }
    }
  }

  bool common_exact = false;
  for (const Entry& e : collection.entries()) {
    // A cost of exactly 0 marks a generated or roman-key word with no weighted typing distance, or
    // a learned word. One such common word is enough to hold completions back by one letter.
    if (e.candidate.cost != 0.0f) continue;
    const auto id = model.word_id(e.candidate.word);
    if (id && unigram_score(model, *id) > kCommonExactScore) {
      common_exact = true;
      break;
    }
  }

  // Completions begin at four letters of the core, or at five when a common exact word was found.
  // A four-letter core with such a word gets none.
  if (scalar_count(core) >= (common_exact ? 5u : 4u)) {
    std::optional<std::vector<std::string>> completions;
    {
      std::lock_guard lock(cache_mutex_);
      completions = caches_.completions.find(core);
    }
    if (!completions) {
      // An empty result is cached as well, so a core without completions is not scanned again
      // while the entry lasts. The scan runs between the two locks, not under either.
      completions.emplace();
      if (const auto completion_model = current_model()) {
        *completions = scan_completions(*completion_model, core);
      }
      std::lock_guard lock(cache_mutex_);
      caches_.completions.put(std::string(core), *completions);
    }
    for (std::string& word : *completions) {
      if (collection.has(word)) continue;
      const int64_t longer =
          static_cast<int64_t>(scalar_count(word)) - static_cast<int64_t>(plain.size());
      // The cost grows with the letters still untyped: a plain conversion of 3 scalars and a word
      // of 5 cost the base plus twice the rate. A word that is not longer pays the base alone.
      const float cost = weights.completion_base +
                         weights.completion_per_char * static_cast<float>(std::max<int64_t>(0, longer));
      collection.add(std::move(word), CandidateKind::Completion, cost);
    }
  }

  std::vector<Entry>& entries = collection.entries();
  for (Entry& e : entries) {
    RankedCandidate& c = e.candidate;
    e.id = model.word_id(c.word);
    if (e.id) {
      c.score = model.score(context, *e.id) - c.cost;
      for (const RomanCandidate entry : roman_row) {
        if (entry.word == *e.id) {
          c.score += weights.roman_key_weight * entry.weight + weights.roman_key_base;
          break;
        }
      }
    } else {
      c.score = weights.unknown_word_score - c.cost;
    }
    if (const uint32_t count = personal_->word_count(c.word); count > 0) {
      // The logarithm flattens the user's counts: 9 uses add one full weight, 99 add two. Adding 1
      // makes a single use count for something, as log10(1) is 0.
      c.score += weights.word_count_weight * std::log10(static_cast<float>(count) + 1.0f);
    }
    if (previous) {
      if (const uint32_t pairs = personal_->pair_count(*previous, c.word); pairs > 0) {
        c.score += weights.pair_count_weight * std::log10(static_cast<float>(pairs) + 1.0f);
      }
    }
  }
  // Equal scores keep the order of collection, so generated words stay ahead of roman-key,
  // learned, fuzzy and completion words.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return total_order_key(a.candidate.score) > total_order_key(b.candidate.score);
  });

  // Promotions keep a plausible exact word ahead of fuzzy and completion
  // guesses.
  const auto first_direct = [&](auto&& accept) -> size_t {
    for (size_t i = 0; i < entries.size(); ++i) {
      if (is_direct(entries[i]) && accept(entries[i])) return i;
    }
    return entries.size();
  };
  // The promotions run in this order on the sorted list, each looking at the first place the one
  // before it left. They move entries without changing scores, so the returned scores need not
  // fall from top to bottom.
  if (!entries.empty() && !is_direct(entries[0])) {
    const size_t at = first_direct(
        [&](const Entry& e) { return e.id && unigram_score(model, *e.id) > kPromotedScore; });
    if (at < entries.size()) move_to_front(entries, at);
  }
  // A completion still in first place gives way to the best direct word the model knows, however
  // rare. A fuzzy word in first place is left there.
  if (!entries.empty() && entries[0].candidate.kind == CandidateKind::Completion) {
    const size_t at = first_direct([](const Entry& e) { return e.id.has_value(); });
    if (at < entries.size()) move_to_front(entries, at);
  }
  {
    // The best direct word at typing distance 0 goes first when the leader is shorter than the
    // plain conversion or leads by less than exact_margin. With a margin of 1.0, a leader at -3.2
    // gives way to an exact word at -4.0, but not to one at -4.5.
    const size_t at = first_direct(
        [&](const Entry& e) { return e.id && typing(e.candidate.word) == 0.0f; });
    if (at < entries.size() && at != 0) {
      const bool shorter = scalar_count(entries[0].candidate.word) < plain.size();
      if (shorter || entries[0].candidate.score - entries[at].candidate.score < weights.exact_margin) {
        move_to_front(entries, at);
      }
    }
  }

  std::vector<RankedCandidate> ranked;
  ranked.reserve(entries.size());
  for (Entry& e : entries) ranked.push_back(std::move(e.candidate));
  return ranked;
}

}  // namespace kiv::core
