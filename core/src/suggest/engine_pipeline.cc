// The suggestion pipeline: one roman input to the candidate list the
// candidate window shows, and the spelling fixes that mark and replace
// known misspellings in it.
#include <algorithm>

#include "core/src/base/unicode.h"
#include "core/src/base/utf.h"
#include "core/src/suggest/affixes.h"
#include "core/src/suggest/engine.h"
#include "core/src/text/bangla_chars.h"
#include "core/src/text/spelling_fixes.h"

namespace kiv::core {
namespace {

constexpr size_t kMaxRankedWords = 40;

// A text that begins with a sign of the letter before it, and goes on: a
// join of a lone sign in the dictionary with a suffix ("াছি" for achi). A
// lone sign stays a candidate, for the word before the caret.
bool starts_inside_a_letter(std::string_view text) {
  size_t pos = 0;
  return is_bangla_sign(decode_utf8(text, pos)) && pos < text.size();
}

// The texts collected so far, in order, each once, never empty, none that
// starts inside a letter.
class TextList {
 public:
  void add(std::string text) {
    if (text.empty() || starts_inside_a_letter(text) || !seen_.insert(text).second) return;
    texts_.push_back(std::move(text));
  }
  bool contains(std::string_view text) const {
    return std::find(texts_.begin(), texts_.end(), text) != texts_.end();
  }
  std::vector<std::string>& texts() { return texts_; }
  size_t size() const { return texts_.size(); }
  void insert(size_t at, std::string text) {
    seen_.insert(text);
    texts_.insert(texts_.begin() + static_cast<std::ptrdiff_t>(at), std::move(text));
  }

 private:
  std::vector<std::string> texts_;
  std::unordered_set<std::string> seen_;
};

// English rows for the core: the ones placed at once, and the ones that go
// after the Bangla reading of the input (see insert_english_rows).
struct EnglishRows {
  bool any = false;
  std::vector<std::string> after_first;
};

std::string prepared(const PhoneticParser& parser, std::string_view text) {
  return utf16_to_utf8(prepare_phonetic(parser, text));
}

}  // namespace

// One suggestion request: the input, its parts and the engine it asks. Made
// for one call of Engine::suggestions on the caller's thread; each step is
// one rule of the candidate list, in the order that function lists them.
class SuggestionRequest {
 public:
  SuggestionRequest(Engine& engine, std::string_view roman, const SuggestOptions& options,
                    const std::vector<std::string>& context_words)
      : e_(engine),
        roman_(roman),
        options_(options),
        context_words_(context_words),
        parts_(split_affixes(roman)),
        plain_(engine.phonetic(roman)),
        lead_(engine.phonetic(parts_.lead)),
        tail_(engine.phonetic(parts_.tail)),
        limit_(static_cast<size_t>(std::clamp<uint64_t>(options.max_suggestions, 1, 9))),
        user_word_(find_user_word()) {}

  // phoneticOnly typing offers exactly one text: the user's own word for
  // the input, or else the plain conversion.
  Suggestions phonetic_only() const {
    Suggestions result = empty_result();
    std::string only = user_word_ ? *user_word_ : plain_;
    if (e_.fix_spelling(only)) result.not_standard = {0};
    result.candidates = {std::move(only)};
    return result;
  }

  void add_user_word(TextList& list) const {
    if (user_word_) list.add(*user_word_);
  }

  // English spellings of the core, when the user asked for English words.
  EnglishRows add_english_rows(TextList& list) const {
    EnglishRows rows;
    if (!options_.english_words) return rows;
    const std::optional<EnglishCandidates> english = e_.english_candidates(parts_.core);
    if (!english) return rows;
    rows.any = !english->texts.empty();
    for (const std::string& text : english->texts) {
      std::string row = wrap(text);
      if (english->bangla_first) {
        rows.after_first.push_back(std::move(row));
      } else {
        list.add(std::move(row));
      }
    }
    return rows;
  }

  // Autocorrections of the whole input, then of its core. An English word
  // is never autocorrected: its rows stand for what the user meant.
  void add_autocorrect(TextList& list) const {
    if (auto it = e_.autocorrect_.find(prepared(e_.phonetic_rules_, roman_));
        it != e_.autocorrect_.end()) {
      list.add(e_.phonetic(it->second));
    }
    if (parts_.core.empty() || parts_.core == roman_) return;
    if (auto it = e_.autocorrect_.find(prepared(e_.phonetic_rules_, parts_.core));
        it != e_.autocorrect_.end()) {
      list.add(wrap(e_.phonetic(it->second)));
    }
  }

  // Dictionary words for the core, ranked (smart suggestions) or closest to
  // the plain conversion first, up to the limit. One place stays free for
  // the plain conversion and one for each English row still to come.
  void add_ranked_words(TextList& list, size_t reserved) const {
    if (parts_.core.empty()) return;
    std::vector<std::string> words =
        options_.smart_suggestions
            ? e_.rank_candidates(parts_.core, context_words_, options_.english_words)
            : e_.first_candidates(parts_.core);
    if (words.size() > kMaxRankedWords) words.resize(kMaxRankedWords);
    const size_t room = limit_ == 1 ? 1 : limit_ - 1;
    for (const std::string& word : words) {
      if (list.size() + reserved >= room) break;
      list.add(wrap(word));
    }
  }

  // Rows whose Bangla reading goes first follow the first candidate (the
  // first two when the user's own word leads).
  void insert_english_rows(TextList& list, std::vector<std::string> rows) const {
    size_t at = std::min(list.size(), user_word_ ? size_t{2} : size_t{1});
    for (std::string& row : rows) {
      if (list.contains(row)) continue;
      list.insert(at++, std::move(row));
    }
  }

  // The plain conversion is always offered: first (after the user's word)
  // in phoneticFirst typing, else last, in place of the last text when the
  // list is full.
  void place_plain(std::vector<std::string>& texts) const {
    const bool first = options_.typing_mode == TypingMode::PhoneticFirst;
    if (first) {
      if (auto it = std::find(texts.begin(), texts.end(), plain_); it != texts.end()) texts.erase(it);
    }
    if (std::find(texts.begin(), texts.end(), plain_) != texts.end()) return;
    if (texts.size() >= limit_) texts.resize(limit_ - 1);
    if (first) {
      const size_t at = std::min(texts.size(), user_word_ ? size_t{1} : size_t{0});
      texts.insert(texts.begin() + static_cast<std::ptrdiff_t>(at), plain_);
    } else {
      texts.push_back(plain_);
    }
  }

  // The text selected at first: the remembered pick for the core when it is
  // offered (never over the user's own word), else the first; in its
  // standard spelling.
  std::string selected_text(const std::vector<std::string>& texts) const {
    size_t at = 0;
    if (!parts_.core.empty() && !user_word_ && options_.remember_picks) {
      if (auto pick = e_.memory_->get(parts_.core)) {
        const std::string wanted = wrap(*pick);
        if (auto it = std::find(texts.begin(), texts.end(), wanted); it != texts.end()) {
          at = static_cast<size_t>(it - texts.begin());
        }
      }
    }
    return e_.fix_spelling(texts[at]).value_or(texts[at]);
  }

  // Each known misspelling gives way to its standard spelling. The plain
  // conversion stays beside its fix, so that what was typed can always be
  // chosen; cutting back to the limit never drops it.
  std::vector<std::string> standard_spellings(const std::vector<std::string>& texts) const {
    std::vector<std::string> standard;
    const auto append_new = [&standard](const std::string& text) {
      if (std::find(standard.begin(), standard.end(), text) == standard.end()) {
        standard.push_back(text);
      }
    };
    for (const std::string& text : texts) {
      if (auto fixed = e_.fix_spelling(text)) {
        append_new(*fixed);
        if (text == plain_) append_new(text);
      } else {
        append_new(text);
      }
    }
    while (standard.size() > limit_) {
      for (size_t i = standard.size(); i-- > 0;) {
        if (standard[i] != plain_) {
          standard.erase(standard.begin() + static_cast<std::ptrdiff_t>(i));
          break;
        }
      }
    }
    return standard;
  }

  // The list with its selection and the misspellings it still holds (only
  // the plain conversion can be one) marked to be drawn struck.
  Suggestions result(std::vector<std::string> candidates, const std::string& selected) const {
    Suggestions result = empty_result();
    if (auto it = std::find(candidates.begin(), candidates.end(), selected); it != candidates.end()) {
      result.selected_index = static_cast<size_t>(it - candidates.begin());
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
      if (e_.fix_spelling(candidates[i])) result.not_standard.push_back(i);
    }
    result.candidates = std::move(candidates);
    return result;
  }

 private:
  Suggestions empty_result() const {
    Suggestions result;
    result.roman = std::string(roman_);
    result.phonetic = plain_;
    return result;
  }

  // The lead and tail of the input (digits, punctuation) around a text made
  // for its core.
  std::string wrap(std::string_view text) const {
    std::string out;
    out.reserve(lead_.size() + text.size() + tail_.size());
    out.append(lead_).append(text).append(tail_);
    return out;
  }

  // The user's own word for the whole input, or else for its core wrapped
  // in the input's lead and tail; roman keys match regardless of case.
  std::optional<std::string> find_user_word() const {
    const std::string whole = to_lower_full(roman_);
    const std::string core = to_lower_full(parts_.core);
    std::lock_guard lock(e_.cache_mutex_);
    const auto& words = e_.caches_.user_words;
    if (auto it = words.find(whole); it != words.end()) return it->second;
    if (parts_.core.empty()) return std::nullopt;
    if (auto it = words.find(core); it != words.end()) return wrap(it->second);
    return std::nullopt;
  }

  Engine& e_;
  const std::string_view roman_;
  const SuggestOptions& options_;
  const std::vector<std::string>& context_words_;
  const RomanAffixes parts_;
  const std::string plain_;
  const std::string lead_;
  const std::string tail_;
  const size_t limit_;
  const std::optional<std::string> user_word_;
};

Suggestions Engine::suggestions(std::string_view roman, const SuggestOptions& options,
                                const std::vector<std::string>& context_words) {
  if (roman.empty()) return Suggestions{};
  const SuggestionRequest request(*this, roman, options, context_words);
  if (options.typing_mode == TypingMode::PhoneticOnly || roman.size() > kMaxSearchedRoman) {
    return request.phonetic_only();
  }

  TextList list;
  request.add_user_word(list);
  EnglishRows english = request.add_english_rows(list);
  if (!english.any) request.add_autocorrect(list);
  request.add_ranked_words(list, english.after_first.size());
  request.insert_english_rows(list, std::move(english.after_first));
  request.place_plain(list.texts());
  const std::string selected = request.selected_text(list.texts());
  return request.result(request.standard_spellings(list.texts()), selected);
}

std::optional<std::string> Engine::fix_spelling(std::string_view text) const {
  return spelling_fixes_.fix(text, [this](std::string_view candidate) {
    const auto table = bangla_letter_roman(first_scalar(candidate));
    return table && dictionary_.contains(*table, candidate);
  });
}

}  // namespace kiv::core
