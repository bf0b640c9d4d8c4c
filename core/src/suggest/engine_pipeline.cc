// The suggestion pipeline: one roman input to the candidate list the
// candidate window shows, and the spelling fixes that mark and replace
// known misspellings in it.
#include <algorithm>

#include "core/src/base/unicode.h"
#include "core/src/base/utf.h"
#include "core/src/suggest/affixes.h"
#include "core/src/suggest/engine.h"
#include "core/src/text/spelling_fixes.h"

namespace kiv::core {
namespace {

constexpr size_t kMaxRankedWords = 40;

// The list of steps 5 to 11: texts in order, each once, never empty.
class TextList {
 public:
  void add(std::string text) {
    if (text.empty() || !seen_.insert(text).second) return;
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

size_t clamp_limit(uint64_t max_suggestions) {
  return static_cast<size_t>(std::clamp<uint64_t>(max_suggestions, 1, 9));
}

std::string prepared(const PhoneticParser& parser, std::string_view text) {
  return utf16_to_utf8(prepare_phonetic(parser, text));
}

}  // namespace

std::string Engine::wrap(std::string_view text, const std::string& lead,
                         const std::string& tail) const {
  std::string out;
  out.reserve(lead.size() + text.size() + tail.size());
  out.append(lead).append(text).append(tail);
  return out;
}

Suggestions Engine::suggestions(std::string_view roman, const SuggestOptions& options,
                                const std::vector<std::string>& context_words) {
  Suggestions result;
  if (roman.empty()) return result;
  result.roman = std::string(roman);

  const std::string plain = phonetic(roman);
  result.phonetic = plain;
  const RomanAffixes parts = split_affixes(roman);
  const std::string lead = phonetic(parts.lead);
  const std::string tail = phonetic(parts.tail);

  std::optional<std::string> user_word;
  {
    const std::string whole = to_lower_full(roman);
    const std::string core = to_lower_full(parts.core);
    std::lock_guard lock(cache_mutex_);
    if (auto it = caches_.user_words.find(whole); it != caches_.user_words.end()) {
      user_word = it->second;
    } else if (!parts.core.empty()) {
      if (auto in_core = caches_.user_words.find(core); in_core != caches_.user_words.end()) {
        user_word = wrap(in_core->second, lead, tail);
      }
    }
  }

  if (options.typing_mode == TypingMode::PhoneticOnly) {
    std::string only = user_word ? *user_word : plain;
    if (fix_spelling(only)) result.not_standard = {0};
    result.candidates = {std::move(only)};
    return result;
  }

  const size_t limit = clamp_limit(options.max_suggestions);
  TextList list;
  if (user_word) list.add(*user_word);

  std::vector<std::string> pending;
  bool rows = false;
  if (options.english_words) {
    if (auto english = english_candidates(parts.core)) {
      rows = !english->texts.empty();
      for (const std::string& text : english->texts) {
        std::string row = wrap(text, lead, tail);
        if (english->bangla_first) {
          pending.push_back(std::move(row));
        } else {
          list.add(std::move(row));
        }
      }
    }
  }

  if (!rows) {
    if (auto it = autocorrect_.find(prepared(phonetic_rules_, roman)); it != autocorrect_.end()) {
      list.add(phonetic(it->second));
    }
    if (!parts.core.empty() && parts.core != roman) {
      if (auto it = autocorrect_.find(prepared(phonetic_rules_, parts.core)); it != autocorrect_.end()) {
        list.add(wrap(phonetic(it->second), lead, tail));
      }
    }
  }

  if (!parts.core.empty()) {
    std::vector<std::string> words = options.smart_suggestions
                                         ? rank_candidates(parts.core, context_words, options.english_words)
                                         : first_candidates(parts.core);
    if (words.size() > kMaxRankedWords) words.resize(kMaxRankedWords);
    const size_t room = limit == 1 ? 1 : limit - 1;
    const size_t reserve = pending.size();
    for (const std::string& word : words) {
      if (list.size() + reserve >= room) break;
      list.add(wrap(word, lead, tail));
    }
  }

  if (!pending.empty()) {
    size_t at = std::min(list.size(), user_word ? size_t{2} : size_t{1});
    for (std::string& row : pending) {
      if (list.contains(row)) continue;
      list.insert(at++, std::move(row));
    }
  }

  std::vector<std::string>& texts = list.texts();
  if (options.typing_mode == TypingMode::PhoneticFirst) {
    if (auto it = std::find(texts.begin(), texts.end(), plain); it != texts.end()) texts.erase(it);
  }
  if (std::find(texts.begin(), texts.end(), plain) == texts.end()) {
    if (texts.size() >= limit) texts.resize(limit - 1);
    if (options.typing_mode == TypingMode::PhoneticFirst) {
      const size_t at = std::min(texts.size(), user_word ? size_t{1} : size_t{0});
      texts.insert(texts.begin() + static_cast<std::ptrdiff_t>(at), plain);
    } else {
      texts.push_back(plain);
    }
  }

  size_t selected_at = 0;
  if (!parts.core.empty() && !user_word && options.remember_picks) {
    if (auto pick = memory_->get(parts.core)) {
      const std::string wanted = wrap(*pick, lead, tail);
      if (auto it = std::find(texts.begin(), texts.end(), wanted); it != texts.end()) {
        selected_at = static_cast<size_t>(it - texts.begin());
      }
    }
  }
  const std::string selected = fix_spelling(texts[selected_at]).value_or(texts[selected_at]);

  std::vector<std::string> standard;
  const auto append_new = [&standard](const std::string& text) {
    if (std::find(standard.begin(), standard.end(), text) == standard.end()) standard.push_back(text);
  };
  for (const std::string& text : texts) {
    if (auto fixed = fix_spelling(text)) {
      append_new(*fixed);
      if (text == plain) append_new(text);
    } else {
      append_new(text);
    }
  }
  while (standard.size() > limit) {
    for (size_t i = standard.size(); i-- > 0;) {
      if (standard[i] != plain) {
        standard.erase(standard.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
  }

  if (auto it = std::find(standard.begin(), standard.end(), selected); it != standard.end()) {
    result.selected_index = static_cast<size_t>(it - standard.begin());
  }
  for (size_t i = 0; i < standard.size(); ++i) {
    if (fix_spelling(standard[i])) result.not_standard.push_back(i);
  }
  result.candidates = std::move(standard);
  return result;
}

std::optional<std::string> Engine::fix_spelling(std::string_view text) const {
  std::shared_lock lock(fixes_mutex_);
  if (spelling_fixes_.empty()) return std::nullopt;
  if (auto it = spelling_fixes_.find(std::string(text)); it != spelling_fixes_.end()) return it->second;
  const std::u32string chars = utf8_to_utf32(text);
  for (size_t k = chars.size() >= 3 ? chars.size() - 1 : 0; k >= 2; --k) {
    const auto stem = spelling_fixes_.find(utf32_to_utf8(std::u32string_view(chars).substr(0, k)));
    if (stem == spelling_fixes_.end()) continue;
    const std::u32string_view rest = std::u32string_view(chars).substr(k);
    if (rest[0] == 0x09DF || (rest.size() >= 2 && rest[0] == 0x09AF && rest[1] == 0x09BC)) continue;
    const std::string rest_text = utf32_to_utf8(rest);
    std::string candidate = stem->second + rest_text;
    if (bangla_suffixes_.contains(rest_text)) return candidate;
    if (rest.size() < 2) continue;
    size_t pos = 0;
    const auto name = bangla_letter_roman(decode_utf8(candidate, pos));
    if (!name) continue;
    if (scan_->contains(*name, candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace kiv::core
