// Learning from commits, next-word predictions and the personal store's
// seeding and weekly report.
#include <algorithm>

#include "core/src/suggest/affixes.h"
#include "core/src/suggest/engine.h"
#include "core/src/suggest/ranking.h"
#include "core/src/suggest/report.h"
#include "core/src/text/bangla_text.h"

namespace kiv::core {
namespace {

// shared.json lies beside learned.json, in the same store.
UserFile shared_file_beside(const UserFile& learned) {
  return shared_file(learned.path().parent_path(), learned.files());
}

}  // namespace

// A pick is remembered under the roman core alone, so one made with punctuation around it also
// serves the bare core. The converted lead and tail are cut from the committed text: 12 bytes with
// a 1-byte lead and a 3-byte tail leave a pick of 8 bytes.
void Engine::commit(std::string_view committed, std::string_view roman) {
  const RomanAffixes parts = split_affixes(roman);
  if (parts.core.empty()) return;
  const std::string lead = phonetic(parts.lead);
  const std::string tail = phonetic(parts.tail);
  // The sizes are added before the ends are compared. Without that test a short text could match
  // lead and tail with the same bytes, and the unsigned length in the substr below would wrap
  // around.
  if (committed.size() < lead.size() + tail.size() || !committed.starts_with(lead) ||
      !committed.ends_with(tail)) {
    return;
  }
  const std::string pick(committed.substr(lead.size(), committed.size() - lead.size() - tail.size()));
  memory_->remember(parts.core, pick);
  std::optional<StemJoin> join;
  {
    // The join is copied out, so the cache lock is released before the memory is asked to store
    // the stem as a second pick.
    std::lock_guard lock(cache_mutex_);
    if (auto it = caches_.stem_joins.find(pick); it != caches_.stem_joins.end()) join = it->second;
  }
  if (join) memory_->remember(join->roman_stem, join->stem_word);
}

void Engine::learn_text(const std::vector<std::string>& context_words, std::string_view text) {
  std::optional<std::string> previous;
  // The sentence start mark is not a word, so what follows it is learned without a predecessor.
  if (!context_words.empty() && context_words.back() != kSentenceStart) previous = context_words.back();
  const std::shared_ptr<const Model> model = current_model();
  for (const auto& group : split_bangla_words(text)) {
    for (const std::string& word : group) {
      // Without a model no word can be told to be new, so each one counts as known.
      const bool known = !model || model->word_id(word).has_value();
      personal_->learn(previous, word, known);
      previous = word;
    }
  }
}

// The user's own followers come first and the model fills the places left. The texts are distinct,
// at most n, and may be fewer.
std::vector<std::string> Engine::predictions(const std::vector<std::string>& context_words, size_t n) {
  std::vector<std::string> result;
  if (n == 0) return result;
  const auto has = [&](std::string_view w) { return std::find(result.begin(), result.end(), w) != result.end(); };
  if (!context_words.empty() && context_words.back() != kSentenceStart) {
    for (auto& [follower, count] : personal_->next_words(context_words.back(), n)) {
      // A pair seen once may be chance; it takes a count of 2 to be offered.
      if (count >= 2 && !has(follower)) result.push_back(std::move(follower));
    }
  }
  if (const std::shared_ptr<const Model> model = current_model()) {
    const std::vector<uint32_t> ids = context_word_ids(*model, context_words);
    if (!ids.empty() && result.size() < n) {
      // Twice n are asked for because repeats are skipped: with n = 3 and two personal words, six
      // model words leave enough for the last place even if two repeat.
      for (const ScoredWord& next : model->next_words(ids, 2 * n)) {
        std::string text(model->word(next.word));
        if (has(text)) {
          if (result.size() >= n) break;
          continue;
        }
        result.push_back(std::move(text));
        if (result.size() >= n) break;
      }
    }
  }
  if (result.size() > n) result.resize(n);
  return result;
}

void Engine::seed_learning(const std::vector<std::string>& texts) {
  if (personal_->is_seeded()) return;
  std::vector<std::vector<std::string>> runs;
  for (const std::string& text : texts) {
    for (auto& group : split_bangla_words(text)) runs.push_back(std::move(group));
  }
  const std::shared_ptr<const Model> model = current_model();
  std::function<bool(std::string_view)> is_new;
  // Without a model is_new stays an empty function. The lambda refers to the local model, so it
  // must not be kept beyond this call.
  if (model) is_new = [&model](std::string_view word) { return !model->word_id(word).has_value(); };
  personal_->seed(runs, is_new);
}

std::optional<Report> Engine::learning_report(std::string_view install_id, std::string_view platform,
                                              std::string_view version) {
  personal_->flush();
  const std::optional<UserFile>& learned = personal_->file();
  if (!learned) return std::nullopt;
  const std::shared_ptr<const Model> model = current_model();
  return build_report(shared_file_beside(*learned), personal_->snapshot(), model.get(), install_id,
                      platform, version, clock_->now());
}

// Writes to the same shared.json that learning_report hands to build_report, so a later report is
// built with this one on record. Without a learned file nothing is written.
void Engine::learning_sent(const Report& report) {
  if (const std::optional<UserFile>& learned = personal_->file()) {
    write_shared(shared_file_beside(*learned), report);
  }
}

}  // namespace kiv::core
