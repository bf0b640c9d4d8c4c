// The state machine of one composition. It takes one key at a time, keeps
// the roman letters typed so far (phonetic typing) or the Bangla text built
// so far (fixed layouts), decides for each key whether it extends, shortens,
// commits or cancels the composition and whether the key is used up, and
// keeps what next-word prediction and learning need: the words before the
// caret and the last commit.
//
// It converts nothing itself: the marked text is the engine's plain phonetic
// conversion, fixed layouts go through layout_output and compose_fixed, and
// candidates come from Engine::suggestions, asked once per distinct roman
// buffer. Every typing session owns one composer; a host of the C interface
// may own bare ones. One thread at a time; it takes no lock (the engine it
// shares locks itself).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/keys/keys.h"
#include "core/src/layouts/compose_fixed.h"
#include "core/src/records/commit_record.h"
#include "core/src/records/layout.h"
#include "core/src/records/suggestions.h"
#include "core/src/session/key_result.h"
#include "core/src/suggest/engine.h"

namespace kiv::core {

// The key switches a session copies from the settings.
struct KeySwitches {
  bool bangla_digits = true;
  bool dari_full_stop = true;
  bool enter_adds_newline = false;
};

class Composer {
 public:
  // Phonetic typing with nine suggestions and every switch at its default.
  explicit Composer(std::shared_ptr<Engine> engine);

  KeyResult handle(KeyCode code, Modifiers modifiers);
  // Whether the key would start a composition.
  bool accepts(KeyCode code, Modifiers modifiers) const;
  // Letters, and the digits, "." and five signs the phonetic rules read.
  bool is_roman_char(char32_t ch) const;

  // Something is being composed.
  bool composing() const;
  // Fixed layout: the buffer (a held kar not shown); phonetic: the plain
  // conversion of the roman buffer, never the selected candidate.
  std::string marked_text() const;

  // The candidate set of the roman buffer, asked of the engine once per
  // buffer; selected_index is the user's selection. Phonetic typing only.
  // Past kMaxSearchedRoman letters the engine is not asked: the plain
  // conversion is the only candidate, so a held key costs no more per key
  // at ten thousand letters than at a hundred.
  Suggestions suggestions();
  std::optional<Suggestions> cached_suggestions() const;
  // A set computed elsewhere; dropped unless it is for the current buffer
  // and none is cached yet.
  void provide(Suggestions suggestions);
  // Moves the selection of the cached set.
  void select(size_t index) { selected_ = index; }

  std::optional<std::string> commit_selected();
  // Commits candidate `index` of the phonetic list; none (and no change) for
  // an index past the list. A fixed layout commits its buffer whatever the
  // index.
  std::optional<std::string> choose(size_t index);
  // Esc: the plain conversion; the last commit and the picks stay as they
  // were.
  std::optional<std::string> commit_plain();

  // At most n next-word predictions for the words before the caret, offered
  // only while nothing is composed in phonetic typing with smart
  // suggestions on.
  std::vector<std::string> predictions(size_t n);
  // The host inserted a prediction: the context moves past it and the space
  // that follows it.
  void accept_prediction(std::string_view word);

  void set_roman(std::string roman);
  // A layout id of the built-in table, or anything else for phonetic typing.
  void set_layout(std::string_view id);
  // Ignored while composing; cut to its last 200 characters.
  void set_text_before(std::optional<std::string_view> text);
  // A key typed outside a composition, or one that ended it.
  void note_key(KeyCode code);
  // After every commit and accepted prediction: moves the context on and
  // teaches the engine.
  void note_commit(std::string_view text);
  void clear_context();
  // Drops the composition; context, text before and last commit stay.
  void reset();

  const std::string& roman() const { return roman_; }
  const std::vector<std::string>& context_words() const { return context_words_; }
  const std::optional<std::string>& text_before() const { return text_before_; }
  const std::optional<CommitRecord>& last_commit() const { return last_commit_; }
  size_t selected() const { return selected_; }
  const Layout* layout() const { return layout_; }
  bool phonetic() const { return layout_ == nullptr; }
  Engine& engine() { return *engine_; }

  SuggestOptions options;
  KeySwitches switches;
  FixedOptions fixed;
  // Whether commits may teach the engine the words typed (set by the
  // session: learning from typing is on and the application is not
  // excluded).
  bool learn = true;
  // Whether commits may remember picks at all (set by the session: off in
  // an excluded application, where even the roman letters must not reach
  // selections.json). Elsewhere the rememberPicks option alone decides.
  bool remember = true;

 private:
  KeyResult handle_phonetic(KeyCode code, Modifiers modifiers);
  KeyResult handle_fixed(KeyCode code, Modifiers modifiers);
  KeyResult commit_key(bool consumed);
  void move_selection(bool forward);
  void drop_cached();
  // Whether the roman buffer is short enough to be searched.
  bool searched() const;
  bool learning() const { return learn && options.smart_suggestions; }

  std::shared_ptr<Engine> engine_;
  std::string roman_;
  FixedComposition fixed_;
  std::vector<std::string> context_words_;
  std::optional<Suggestions> cached_;
  // The plain conversion of marked_roman_: the host asks for the marked text
  // and the candidates of every key, and one conversion serves both.
  mutable std::string marked_roman_;
  mutable std::string marked_;
  size_t selected_ = 0;
  std::optional<CommitRecord> last_commit_;
  std::optional<std::string> text_before_;
  const Layout* layout_ = nullptr;
};

}  // namespace kiv::core
