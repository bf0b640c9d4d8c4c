// A typing session: what a host types through. It joins one Composer to the
// shared Context of a user folder, brings the user's settings into the
// composer at the start of every word, decides per application whether
// commits may teach the engine, and records what was typed: every commit is
// counted in the typing statistics and passed to the typing recorder, and so
// are the keys the composer lets through.
//
// Owned by its host (the text service makes one on first use, the C
// interface hands them out); used by one thread at a time, with no lock of
// its own.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/keys/keys.h"
#include "core/src/records/suggestions.h"
#include "core/src/session/composer.h"
#include "core/src/session/context.h"

namespace kiv::core {

class Session {
 public:
  explicit Session(std::shared_ptr<Context> context);

  // Copies the settings now in force into the composer (not the learn flag).
  void apply_settings();
  KeyResult key(KeyCode code, Modifiers modifiers, std::string_view app_id,
                std::string_view app_name);
  // Whether the host should hand the key to the session at all.
  bool accepts(KeyCode code, Modifiers modifiers) const;
  // The candidate list while a phonetic word is composed (not in
  // phoneticOnly typing); none otherwise.
  std::optional<Suggestions> candidates();
  // The list a candidate window shows: candidates(), except that a lone
  // candidate that only repeats the marked text is no choice and shows
  // nothing.
  std::optional<Suggestions> window_candidates();
  // Next-word predictions while nothing is composed, when the settings
  // offer them.
  std::vector<std::string> predictions(size_t n);
  // Commits candidate `index`; none (and no change) for an index past the
  // list. A fixed layout commits its buffer whatever the index.
  std::optional<std::string> choose(size_t index, std::string_view app_id,
                                    std::string_view app_name);
  // Ends the composition (focus moved, the host ended it) and closes the
  // typing entry.
  std::optional<std::string> commit(std::string_view app_id, std::string_view app_name);
  // The host inserted a prediction itself.
  void accept_prediction(std::string_view word, std::string_view app_id,
                         std::string_view app_name);
  void record_commit(std::string_view text, std::string_view app_id, std::string_view app_name);
  // Waits until what every commit so far changed (statistics, picks,
  // learned words) is written: hosts call it when the keyboard is
  // deactivated, before releasing the session and at exit. Commits
  // themselves never wait for the disk.
  void flush() { context_->flush(); }

  Composer& composer() { return composer_; }
  const Composer& composer() const { return composer_; }
  Context& context() { return *context_; }

 private:
  void record_passed_key(KeyCode code, Modifiers modifiers, std::string_view app_id,
                         std::string_view app_name);

  std::shared_ptr<Context> context_;
  Composer composer_;
};

}  // namespace kiv::core
