// The suggestion engine: everything that turns a roman input into ranked
// Bangla candidates, learns from what the user commits and predicts the next
// word. Built once per user folder (and once per C handle); shared through
// std::shared_ptr by the context, its composers and C handles, and ends with
// its last holder. It starts no threads.
//
// Threads: any number of threads may use one engine. Each mutable member has
// its own lock (the English words, the current model, the weights and the
// spelling fixes behind reader-writer locks, the five caches behind one
// mutex, and the locks inside Memory and Personal). No operation holds two
// of them at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/src/base/result.h"
#include "core/src/model/model.h"
#include "core/src/phonetic/phonetic_parser.h"
#include "core/src/prebuilt/dictionary.h"
#include "core/src/records/learning.h"
#include "core/src/records/settings.h"
#include "core/src/records/suggestions.h"
#include "core/src/records/words.h"
#include "core/src/suggest/candidates.h"
#include "core/src/suggest/engine_data.h"
#include "core/src/suggest/english_words.h"
#include "core/src/suggest/memory.h"
#include "core/src/suggest/personal.h"
#include "core/src/suggest/ranking.h"
#include "core/src/suggest/weights.h"
#include "core/src/suggest/word_cache.h"

namespace kiv::core {

// What the composer asks of one suggestion request.
struct SuggestOptions {
  uint64_t max_suggestions = 7;
  TypingMode typing_mode = TypingMode::Dictionary;
  bool remember_picks = true;
  bool english_words = true;
  bool smart_suggestions = true;
};

// English rows for a letter core: Bangla spellings, and whether the Bangla
// reading of the input goes first (the rows then follow the first candidate).
struct EnglishCandidates {
  std::vector<std::string> texts;
  bool bangla_first = false;
};

class Engine {
 public:
  // Builds an engine from the built-in documents and data in `data`, with
  // the picks file at `picks_path` (and learned.json beside it), or none.
  // Fails only when a built-in document does not parse; the error names it.
  static Result<std::shared_ptr<Engine>> create(std::optional<std::filesystem::path> picks_path,
                                                const EngineData& data);

  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The candidate set for one roman input. Never fails.
  Suggestions suggestions(std::string_view roman, const SuggestOptions& options,
                          const std::vector<std::string>& context_words);
  // Replaces the user's own words (roman text -> Bangla text).
  void set_user_words(const std::unordered_map<std::string, std::string>& words);
  // The standard spelling of a known misspelling, or none.
  std::optional<std::string> fix_spelling(std::string_view text) const;

  // Candidate generation.
  std::vector<std::string> dictionary_matches(std::string_view roman);
  std::vector<Candidate> generate_candidates(std::string_view roman);
  std::vector<std::string> first_candidates(std::string_view roman);

  // Ranking of a letter core, best first, at most 40 words.
  std::vector<std::string> rank_candidates(std::string_view core,
                                           const std::vector<std::string>& context_words,
                                           bool english_words);
  // Every word the ranking collected, in ranked order, with its cost and
  // score; empty without a model.
  std::vector<RankedCandidate> ranked_candidates(std::string_view core,
                                                 const std::vector<std::string>& context_words,
                                                 bool english_words);

  // English rows and Bangla meaning.
  std::optional<EnglishCandidates> english_candidates(std::string_view core);
  std::vector<EnglishRow> english_rows() const;
  std::optional<EnglishWord> english_shipped(std::string_view word) const;
  std::optional<std::string> bangla_meaning(std::string_view word,
                                            const std::vector<std::string>& exclude,
                                            uint64_t max_distance);
  void set_english_edits(const std::vector<EnglishWord>& edits);

  // Learning and predictions.
  void commit(std::string_view committed, std::string_view roman);
  void learn_text(const std::vector<std::string>& context_words, std::string_view text);
  std::vector<std::string> predictions(const std::vector<std::string>& context_words, size_t n);
  void set_model(std::optional<Model> model);
  std::shared_ptr<const Model> current_model() const;

  // Counts earlier texts (the typing history) once, when the learned words
  // were never seeded.
  void seed_learning(const std::vector<std::string>& texts);
  // The weekly learning report, or none (no learned file, already sent this
  // week, or nothing new); learning_sent records a report as sent.
  std::optional<Report> learning_report(std::string_view install_id, std::string_view platform,
                                        std::string_view version);
  void learning_sent(const Report& report);

  // The plain phonetic conversion with the engine's rules.
  std::string phonetic(std::string_view roman) const;

  Memory& memory() { return *memory_; }
  Personal& personal() { return *personal_; }

 private:
  explicit Engine(EnglishWords english) : english_(std::move(english)) {}

  struct StemJoin {
    std::string roman_stem;
    std::string stem_word;
  };

  // Under cache_mutex_: each a lookup or a store, never a search.
  std::optional<std::vector<std::string>> cached_matches(std::string_view roman);
  std::string search_pattern(std::string_view roman) const;
  std::vector<RankedCandidate> rank_with(const Model& model, std::string_view core,
                                         const std::vector<std::string>& context_words,
                                         bool english_words);
  std::vector<std::string> scan_completions(const Model& model, std::string_view core,
                                            const std::string& pattern) const;
  std::string wrap(std::string_view text, const std::string& lead, const std::string& tail) const;

  PhoneticParser phonetic_rules_;
  PhoneticParser search_rules_;
  std::unordered_map<std::string, std::string> autocorrect_;
  std::unordered_map<std::string, std::string> suffixes_;
  std::unordered_set<std::string> bangla_suffixes_;  // the values of suffixes_
  Dictionary dictionary_;
  // The bytes of the model whose word ids the dictionary stores; a model
  // over other bytes is asked for ids by text.
  const uint8_t* dictionary_model_ = nullptr;

  std::unique_ptr<Memory> memory_;
  std::unique_ptr<Personal> personal_;

  mutable std::shared_mutex english_mutex_;
  EnglishWords english_;

  mutable std::shared_mutex model_mutex_;
  std::shared_ptr<const Model> model_;

  mutable std::shared_mutex weights_mutex_;
  Weights weights_;

  mutable std::shared_mutex fixes_mutex_;
  std::unordered_map<std::string, std::string> spelling_fixes_;

  // The five caches and the user words, all under cache_mutex_.
  std::mutex cache_mutex_;
  WordCache<std::vector<std::string>> match_cache_;
  WordCache<std::vector<Candidate>> candidate_cache_;
  WordCache<std::vector<std::string>> completion_cache_;
  std::unordered_map<std::string, StemJoin> stem_joins_;
  std::unordered_map<std::string, std::string> user_words_;
};

}  // namespace kiv::core
