// The suggestion engine: everything that turns a roman input into ranked
// Bangla candidates, learns from what the user commits and predicts the next
// word. Built once per user folder (and once per C handle); shared through
// std::shared_ptr by the context, its composers and C handles, and ends with
// its last holder. Its only thread is the writer of its user folder
// (platform/folder_writer.h), which saves the picks and learned words.
//
// Threads: any number of threads may use one engine. Each mutable member has
// its own lock (the English words, the current model and the weights behind
// reader-writer locks, the five caches behind one mutex, and the locks
// inside Memory and Personal); the rules, the dictionary, the suffix map and
// the spelling fixes never change after create and are read without one. No
// operation holds two locks at once.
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
#include "core/src/langdata/dictionary.h"
#include "core/src/langdata/model.h"
#include "core/src/phonetic/phonetic_parser.h"
#include "core/src/platform/clock.h"
#include "core/src/platform/file_store.h"
#include "core/src/platform/folder_writer.h"
#include "core/src/records/learning.h"
#include "core/src/records/settings.h"
#include "core/src/records/suggestions.h"
#include "core/src/records/words.h"
#include "core/src/suggest/engine_caches.h"
#include "core/src/suggest/engine_data.h"
#include "core/src/suggest/english_words.h"
#include "core/src/suggest/memory.h"
#include "core/src/suggest/personal.h"
#include "core/src/suggest/ranking.h"
#include "core/src/suggest/suggest_options.h"
#include "core/src/suggest/weights.h"
#include "core/src/text/spelling_fixes.h"
#include "core/src/text/suffix_map.h"

namespace kiv::core {

// Longer roman inputs than this are searched no more: no dictionary word
// comes near, and every search costs more the longer the input (a held key
// makes thousands of letters). They get the plain conversion alone.
inline constexpr size_t kMaxSearchedRoman = 64;

class Engine {
 public:
  // Builds an engine from the built-in documents and data in `data`, with
  // the picks file at `picks_path` (and learned.json and shared.json beside
  // it), or none; `files` reads and writes them and `writer` saves picks and
  // learned words off the caller's thread (a writer of the engine's own for
  // the picks folder when none is given). Fails only when a built-in
  // document does not parse; the error names it.
  static Result<std::shared_ptr<Engine>> create(
      std::optional<std::filesystem::path> picks_path, const EngineData& data,
      std::shared_ptr<const FileStore> files = posix_file_store(),
      std::shared_ptr<const WallClock> clock = system_wall_clock(),
      std::shared_ptr<FolderWriter> writer = nullptr);

  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The candidate set for one roman input; past kMaxSearchedRoman letters
  // as in phoneticOnly typing. Never fails.
  Suggestions suggestions(std::string_view roman, const SuggestOptions& options,
                          const std::vector<std::string>& context_words);
  // Replaces the user's own words (roman text -> Bangla text).
  void set_user_words(const std::unordered_map<std::string, std::string>& words);
  // The standard spelling of a known misspelling, or none.
  std::optional<std::string> fix_spelling(std::string_view text) const;
  // The built-in dictionary and the suffix map (roman suffix -> Bangla
  // suffix), fixed after create; the spell checker reads them.
  const Dictionary& dictionary() const { return dictionary_; }
  const SuffixMap& suffix_map() const { return suffixes_; }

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
  // week by the engine's clock, or nothing new); learning_sent records a
  // report as sent.
  std::optional<Report> learning_report(std::string_view install_id, std::string_view platform,
                                        std::string_view version);
  void learning_sent(const Report& report);

  // The plain phonetic conversion with the engine's rules.
  std::string phonetic(std::string_view roman) const;

  Memory& memory() { return *memory_; }
  Personal& personal() { return *personal_; }
  // Waits until the picks and learned words so far are written. The engine
  // writes what waits when it ends, too.
  void flush();

 private:
  // The steps of suggestions() (engine_pipeline.cc).
  friend class SuggestionRequest;

  explicit Engine(EnglishWords english) : english_(std::move(english)) {}

  // Under cache_mutex_: each a lookup or a store, never a search.
  std::optional<std::vector<std::string>> cached_matches(std::string_view roman);
  std::string search_pattern(std::string_view roman) const;
  // The compiled search pattern of a roman text, shared by the dictionary
  // search, the learned-words step and the completions.
  std::shared_ptr<const CompiledSearch> compiled_search(std::string_view roman);
  std::vector<RankedCandidate> rank_with(const Model& model, std::string_view core,
                                         const std::vector<std::string>& context_words,
                                         bool english_words);
  std::vector<std::string> learned_matches(std::string_view core);
  std::vector<std::string> scan_completions(const Model& model, std::string_view core);

  PhoneticParser phonetic_rules_;
  PhoneticParser search_rules_;
  std::unordered_map<std::string, std::string> autocorrect_;
  SuffixMap suffixes_;
  // Fixed after create, so read without a lock.
  SpellingFixes spelling_fixes_;
  Dictionary dictionary_;
  // The bytes of the model whose word ids the dictionary stores; a model
  // over other bytes is asked for ids by text.
  const uint8_t* dictionary_model_ = nullptr;

  // Before the stores that it saves, so that it outlives them.
  std::shared_ptr<FolderWriter> writer_;
  std::unique_ptr<Memory> memory_;
  std::unique_ptr<Personal> personal_;
  std::shared_ptr<const WallClock> clock_;

  mutable std::shared_mutex english_mutex_;
  EnglishWords english_;

  mutable std::shared_mutex model_mutex_;
  std::shared_ptr<const Model> model_;

  mutable std::shared_mutex weights_mutex_;
  Weights weights_;

  // The caches and the user words, all under cache_mutex_.
  std::mutex cache_mutex_;
  EngineCaches caches_;
};

}  // namespace kiv::core
