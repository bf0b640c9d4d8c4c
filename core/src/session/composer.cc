/*
 * Turns key presses into composed and committed text, by a phonetic path that collects roman
 * characters and a fixed path that composes layout output. Candidates for the roman text are
 * cached with the selection until the text changes. Commits are reported to note_commit and keys
 * outside a composition to note_key; together they keep the words and text before the caret, which
 * the engine uses for suggestions, predictions and learning. A commit must be noted before the key
 * that caused it, because its text comes first.
 */
#include "core/src/session/composer.h"

#include <utility>

#include "core/src/base/utf.h"
#include "core/src/layouts/layout_table.h"
#include "core/src/text/bangla_chars.h"
#include "core/src/text/bangla_text.h"

namespace kiv::core {
namespace {

// Counted in Unicode scalars, not bytes.
constexpr size_t kTextBeforeLimit = 200;

// Looks only at the very end, so the caller must strip trailing whitespace first. The two escapes
// are the danda and the double danda.
bool ends_sentence(std::string_view text) {
  for (std::string_view end : {"\u0964", "\u0965", ".", "?", "!"}) {
    if (text.ends_with(end)) return true;
  }
  return false;
}

}  // namespace

Composer::Composer(std::shared_ptr<Engine> engine) : engine_(std::move(engine)) {
  options.max_suggestions = 9;
}

// A character refused here ends an open word instead of joining it, so the switches decide whether
// a digit or full stop composes. What is accepted must stay ASCII, because Backspace removes one
// byte.
bool Composer::is_roman_char(char32_t ch) const {
  if (is_ascii_letter(ch)) return true;
  if (ch >= '0' && ch <= '9') return switches.bangla_digits;
  if (ch == '.') return switches.dari_full_stop;
  return ch == '$' || ch == ',' || ch == ':' || ch == '^' || ch == '`';
}

bool Composer::composing() const { return phonetic() ? !roman_.empty() : fixed_.open(); }

std::string Composer::marked_text() const {
  if (!phonetic()) return fixed_.marked_text();
  if (roman_.empty()) return {};
  // Converts again only when roman_ differs from the text converted last, so repeated calls for
  // display cost no engine work.
  if (marked_roman_ != roman_) {
    marked_ = engine_->phonetic(roman_);
    marked_roman_ = roman_;
  }
  return marked_;
}

bool Composer::searched() const { return roman_.size() <= kMaxSearchedRoman; }

// Tells, without changing state, whether a key would add text. Special keys give false even where
// handle would consume them, such as Backspace in an open word.
bool Composer::accepts(KeyCode code, Modifiers modifiers) const {
  if (is_special_key(code)) return false;
  if (phonetic()) return (modifiers & kPhoneticChord) == 0 && is_roman_char(code);
  if ((modifiers & kFixedChord) != 0) return false;
  return layout_output(*layout_, code, (modifiers & kAltGr) != 0).has_value();
}

KeyResult Composer::handle(KeyCode code, Modifiers modifiers) {
  return phonetic() ? handle_phonetic(code, modifiers) : handle_fixed(code, modifiers);
}

KeyResult Composer::commit_key(bool consumed) { return KeyResult{commit_selected(), consumed}; }

KeyResult Composer::handle_phonetic(KeyCode code, Modifiers modifiers) {
  const bool chord = (modifiers & kPhoneticChord) != 0;
  const bool special = is_special_key(code);
  // With no word open, only a roman character starts one. Other keys just update the context, and
  // a chord leaves it alone.
  if (roman_.empty()) {
    if (chord) return {};
    if (!special && is_roman_char(code)) {
      std::string roman;
      append_utf8(roman, code);
      set_roman(std::move(roman));
      return {std::nullopt, true};
    }
    note_key(code);
    return {};
  }

  // The word is committed and the chord is passed on. What it does to the text is not known here,
  // so the context is cleared, and only after the commit, which would fill it again.
  if (chord) {
    KeyResult result = commit_key(false);
    clear_context();
    return result;
  }
  if (!special) {
    if (is_roman_char(code)) {
      std::string roman = roman_;
      append_utf8(roman, code);
      set_roman(std::move(roman));
      return {std::nullopt, true};
    }
    KeyResult result = commit_key(false);
    note_key(code);
    return result;
  }
  switch (special_key(code)) {
    case kKeyEnter: {
      // Enter is consumed, and so only commits, unless the switch lets it through to add its
      // newline.
      KeyResult result = commit_key(!switches.enter_adds_newline);
      note_key(code);
      return result;
    }
    case kKeyBackspace: {
      // Edits a copy, because set_roman compares the new text with the cached set and drops
      // candidates that no longer fit. Removing the last character ends the composition.
      std::string roman = roman_;
      roman.pop_back();  // the roman set is ASCII
      set_roman(std::move(roman));
      return {std::nullopt, true};
    }
    case kKeyEsc:
      // Commits the plain conversion, whatever candidate is selected, and records no pick.
      return {commit_plain(), true};
    case kKeyTab:
      move_selection((modifiers & kShift) == 0);
      return {std::nullopt, true};
    case kKeyUp:
      move_selection(false);
      return {std::nullopt, true};
    case kKeyDown:
      move_selection(true);
      return {std::nullopt, true};
    default: {  // Space, Left, Right, other
      KeyResult result = commit_key(false);
      note_key(code);
      return result;
    }
  }
}

KeyResult Composer::handle_fixed(KeyCode code, Modifiers modifiers) {
  const bool chord = (modifiers & kFixedChord) != 0;
  const bool open = fixed_.open();
  if (is_special_key(code)) {
    const KeyCode key = special_key(code);
    if (!open) {
      if (!chord) note_key(code);
      return {};
    }
    // Tested before the chord, so Esc is consumed even with a modifier held, while other chords
    // commit and pass on.
    if (key == kKeyEsc) return commit_key(true);
    if (chord) return commit_key(false);
    if (key == kKeyEnter) return commit_key(!switches.enter_adds_newline);
    if (key == kKeyBackspace) {
      fixed_.backspace();
      return {std::nullopt, true};
    }
    return commit_key(false);
  }
  if (chord) return open ? commit_key(false) : KeyResult{};
  if (auto text = layout_output(*layout_, code, (modifiers & kAltGr) != 0)) {
    compose_fixed(fixed_, *text, fixed);
    return {std::nullopt, true};
  }
  // The layout has no output for this key, so it ends the open text and is passed on.
  if (open) return commit_key(false);
  note_key(code);
  return {};
}

void Composer::move_selection(bool forward) {
  // Must come first: it fills the cache and sets selected_ to the set's own choice, from which the
  // move starts.
  const Suggestions set = suggestions();
  const size_t n = set.candidates.empty() ? 1 : set.candidates.size();
  // Wraps at both ends. With three candidates, back from 0 gives (0 + 3 - 1) % 3 = 2, and forward
  // from 2 gives 0. n is at least 1, so the division is defined for an empty set.
  selected_ = forward ? (selected_ + 1) % n : (selected_ + n - 1) % n;
}

void Composer::drop_cached() {
  cached_.reset();
  selected_ = 0;
}

std::optional<Suggestions> Composer::cached_suggestions() const {
  if (!phonetic() || !cached_ || cached_->roman != roman_) return std::nullopt;
  Suggestions set = *cached_;
  // Only the copy gets the current selection. cached_ keeps the index it came with, which
  // commit_selected needs to recognise a pick.
  set.selected_index = selected_;
  return set;
}

// A set for other roman text, such as a late answer, is ignored. The first set for the current
// text wins, so a second one cannot reset a selection the user has moved.
void Composer::provide(Suggestions suggestions) {
  if (suggestions.roman != roman_) return;
  if (cached_ && cached_->roman == roman_) return;
  selected_ = suggestions.selected_index;
  cached_ = std::move(suggestions);
}

Suggestions Composer::suggestions() {
  if (!cached_ || cached_->roman != roman_) {
    // Text over the length limit is not searched; its plain conversion becomes the single
    // candidate.
    if (searched()) {
      provide(engine_->suggestions(roman_, options, context_words_));
    } else {
      std::string plain = marked_text();
      provide(Suggestions{roman_, {plain}, 0, plain, {}});
    }
  }
  if (auto set = cached_suggestions()) return std::move(*set);
  // Reached in fixed mode, or when provide refused the engine's set because its roman text differs
  // from roman_.
  return Suggestions{roman_, {}, 0, marked_text(), {}};
}

void Composer::set_roman(std::string roman) {
  // A set already cached for this very text stays, along with its selection.
  if (!cached_ || cached_->roman != roman) drop_cached();
  roman_ = std::move(roman);
}

std::optional<std::string> Composer::commit_selected() {
  if (!phonetic()) {
    std::string text = fixed_.take_commit();
    if (text.empty()) return std::nullopt;
    // Fixed text has no candidates, so it is its own conversion and never a pick.
    last_commit_ = CommitRecord{text, text, false};
    note_commit(text);
    return text;
  }
  if (roman_.empty()) return std::nullopt;

  const Suggestions set = suggestions();
  std::string word;
  bool picked = false;
  if (set.candidates.empty()) {
    // Only a host can provide an empty set; the plain conversion stands in.
    word = set.phonetic;
  } else {
    // An index past the end takes the last candidate: 5 with three candidates becomes 2.
    word = set.candidates[std::min(selected_, set.candidates.size() - 1)];
    // A pick means that the selection differs from the one the set arrived with. cached_ is filled
    // here, since candidates come only from it.
    picked = selected_ != cached_->selected_index;
  }
  last_commit_ = CommitRecord{word, set.phonetic, picked};
  // A word too long to be searched is never offered, so its pick would only
  // weigh on selections.json.
  if (remember && searched() && options.typing_mode != TypingMode::PhoneticOnly &&
      options.remember_picks) {
    // Needs roman_, so it runs before the composition is cleared below.
    engine_->commit(word, roman_);
  }
  drop_cached();
  roman_.clear();
  note_commit(word);
  return word;
}

// An index outside the current set commits nothing and leaves the word open. In fixed mode the
// index is ignored and the open text is committed.
std::optional<std::string> Composer::choose(size_t index) {
  if (phonetic()) {
    if (index >= suggestions().candidates.size()) return std::nullopt;
    select(index);
  }
  return commit_selected();
}

// Offers next words only between words in phonetic mode; an open composition or an empty context
// gives none.
std::vector<std::string> Composer::predictions(size_t n) {
  if (!phonetic() || composing() || context_words_.empty() || !options.smart_suggestions) return {};
  return engine_->predictions(context_words_, n);
}

void Composer::accept_prediction(std::string_view word) {
  note_commit(word);
  note_key(kKeySpace);  // a known text before the caret gains the space
}

std::optional<std::string> Composer::commit_plain() {
  if (!phonetic() || roman_.empty()) return std::nullopt;
  // Read before roman_ is cleared, since the conversion is made from it. last_commit_ is left as
  // it was.
  std::string text = marked_text();
  drop_cached();
  roman_.clear();
  note_commit(text);
  return text;
}

void Composer::set_layout(std::string_view id) {
  const Layout* found = layout_table().find(id);
  // Setting the same layout again keeps the open text; a real change drops it uncommitted.
  if (found == layout_) return;
  layout_ = found;
  reset();
}

// Ignored during a composition. Without a text only the stored one is forgotten, and the context
// words from earlier commits stay in use.
void Composer::set_text_before(std::optional<std::string_view> text) {
  if (composing()) return;
  if (!text) {
    text_before_.reset();
    return;
  }
  text_before_ = std::string(last_scalars(*text, kTextBeforeLimit));
  context_words_ = next_word_context(*text_before_);
}

void Composer::note_key(KeyCode code) {
  if (is_special_key(code)) {
    const KeyCode key = special_key(code);
    // A space keeps the context words, Enter starts a sentence, and other special keys may move
    // the caret or delete text, so both the text and the words are forgotten.
    if (key == kKeySpace) {
      if (text_before_) text_before_->push_back(' ');
    } else if (key == kKeyEnter) {
      text_before_.reset();
      context_words_ = {std::string(kSentenceStart)};
    } else {
      text_before_.reset();
      context_words_.clear();
    }
    return;
  }
  if (is_unicode_whitespace(code)) {
    if (text_before_) append_utf8(*text_before_, code);
    return;
  }
  // Any other character that was passed on breaks the chain of words, so the next word counts as
  // the start of a sentence.
  text_before_.reset();
  context_words_ = {std::string(kSentenceStart)};
}

void Composer::note_commit(std::string_view text) {
  if (!text_before_) {
    // Learning comes before the update, while context_words_ still holds the words in front of
    // this text.
    if (learning()) engine_->learn_text(context_words_, text);
    std::vector<std::string> words = bangla_words(text);
    const std::string_view stripped = drop_last_while(text, is_unicode_whitespace);
    // The sentence end is tested first, so a word followed by a danda starts a new context instead
    // of joining the old one. Text with neither words nor a sentence end, such as digits, also
    // starts anew, and pure whitespace changes nothing.
    if (ends_sentence(stripped)) {
      context_words_ = {std::string(kSentenceStart)};
    } else if (!words.empty()) {
      for (std::string& word : words) context_words_.push_back(std::move(word));
      if (context_words_.size() > 2) {
        // Keeps the last two words: a context of A, B and a commit of C leave B, C.
        context_words_.erase(context_words_.begin(), context_words_.end() - 2);
      }
    } else if (!stripped.empty()) {
      context_words_ = {std::string(kSentenceStart)};
    }
    return;
  }

  const std::string& before = *text_before_;
  if (learning()) {
    if (is_bangla_letter(last_scalar(before)) && is_bangla_letter(first_scalar(text))) {
      // The commit continues the word before the caret (a word split by a
      // caret move or a Backspace): learn the whole word.
      const std::vector<std::string> context = next_word_context(before);
      std::string glued = context.empty() || context.back() == kSentenceStart
                              ? std::string()
                              : context.back();
      glued.append(text);
      // The context must end before the split word, so its letters are dropped from the end. With
      // "ক খগ" before the caret and "ঘ" committed, "খগঘ" is learned after "ক".
      engine_->learn_text(next_word_context(drop_last_while(before, is_bangla_letter)), glued);
    } else {
      engine_->learn_text(context_words_, text);
    }
  }
  // before refers to the stored text, so the joined text is built as a copy and stored last.
  // Working out the context from the joined text makes a split word count once, as a whole.
  std::string joined = before;
  joined.append(text);
  context_words_ = next_word_context(joined);
  text_before_ = std::move(joined);
}

void Composer::clear_context() {
  context_words_.clear();
  text_before_.reset();
}

// Drops the open composition without committing it; the context words and the text before the
// caret stay.
void Composer::reset() {
  drop_cached();
  roman_.clear();
  fixed_.clear();
}

}  // namespace kiv::core
