/*
 * Splits text into Bangla words and decides for each whether its spelling is accepted. check
 * passes every run found by for_each_word to is_accepted, which normalises the nukta, applies the
 * skip options, then asks the user words and last the dictionary and suffixes through
 * is_known_word. build fills the lookup sets once; they hold views and pointers into other
 * storage, so that storage must not move or change afterwards. The user words are the one part
 * here that is read under a lock.
 */
#include "core/src/spell/spell_checker.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

#include "core/src/base/utf.h"

namespace kiv::core {

namespace {

constexpr char32_t kFirstLetter = 0x0985;
constexpr char32_t kLastLetter = 0x09DF;

bool is_word_char(char32_t c) {
  // The two joiners lie outside the Bangla block, so they are let through before the range test
  // that would end the word at them.
  if (c == 0x200C || c == 0x200D) return true;
  if (c < 0x0981 || c > 0x09FA) return false;
  switch (c) {
    case 0x0984: case 0x098D: case 0x098E: case 0x0991: case 0x0992: case 0x09A9:
    case 0x09B1: case 0x09B3: case 0x09B4: case 0x09B5: case 0x09BA: case 0x09BB:
    case 0x09C5: case 0x09C6: case 0x09C9: case 0x09CA: case 0x09DE:
      return false;
    default:
      break;
  }
  if (c >= 0x09CF && c <= 0x09D6) return false;
  if (c >= 0x09D8 && c <= 0x09DB) return false;
  if (c >= 0x09E4 && c <= 0x09E5) return false;
  return true;
}

bool is_ancient(char32_t c) {
  return c == 0x098C || c == 0x09BD || c == 0x09C4 || c == 0x09D7 || (c >= 0x09E0 && c <= 0x09E3) ||
         c == 0x09F2 || (c >= 0x09F4 && c <= 0x09FA);
}

// Calls `f(word, start, end)` for each maximal run of word characters.
template <class F>
void for_each_word(std::string_view text, F&& f) {
  std::uint64_t offset = 0;
  std::uint64_t run_start = 0;
  size_t run_byte = std::string_view::npos;
  for (size_t pos = 0; pos < text.size();) {
    const size_t at = pos;
    const char32_t c = decode_utf8(text, pos);
    if (is_word_char(c)) {
      if (run_byte == std::string_view::npos) {
        run_byte = at;
        run_start = offset;
      }
    } else if (run_byte != std::string_view::npos) {
      f(text.substr(run_byte, at - run_byte), run_start, offset);
      run_byte = std::string_view::npos;
    }
    // The text is UTF-8 but places are counted in UTF-16 units, where a code point above 0xFFFF
    // takes two: in "😀 ক" the word starts at 2 + 1 = 3 and ends at 4.
    offset += c > 0xFFFF ? 2 : 1;
  }
  // A word that reaches the end of the text has no following character to close its run.
  if (run_byte != std::string_view::npos) f(text.substr(run_byte), run_start, offset);
}

// The nukta-normalised word, copied only when it holds a nukta.
std::string_view normalized(std::string_view word, std::string& storage) {
  // The result points either at the word itself or into storage, so both must outlive it.
  if (word.find("\u09BC") == std::string_view::npos) return word;
  storage = normalize_nukta(word);
  return storage;
}

}  // namespace

std::vector<SpellIssue> spell_tokenize(std::string_view text) {
  std::vector<SpellIssue> tokens;
  for_each_word(text, [&](std::string_view word, std::uint64_t start, std::uint64_t end) {
    tokens.push_back({std::string(word), start, end});
  });
  return tokens;
}

SpellChecker::SpellChecker(std::shared_ptr<const SpellEngine> engine, SpellRules rules,
                           std::shared_ptr<const FileStore> files)
    : rules_(std::move(rules)), engine_(std::move(engine)), files_(std::move(files)) {}

std::unique_ptr<SpellChecker> SpellChecker::build(std::shared_ptr<const SpellEngine> engine,
                                                  SpellRules rules,
                                                  std::shared_ptr<const FileStore> files) {
  std::unique_ptr<SpellChecker> checker(
      new SpellChecker(std::move(engine), std::move(rules), std::move(files)));
  const Dictionary& dictionary = checker->engine_->dictionary();
  for (std::uint32_t t = 0; t < dictionary.table_count(); ++t) {
    const std::string name(dictionary.table_name(t));
    const TableRange range = dictionary.table(name);
    WordGroup group;
    group.reserve(range.count);
    for (std::uint32_t i = range.first; i < range.first + range.count; ++i) {
      // The set keeps views, not copies; the checker holds engine_ so that the dictionary lives as
      // long as they do.
      group.insert(dictionary.word(i));
    }
    auto& groups = checker->groups_;
    auto same = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == name; });
    if (same != groups.end()) {
      same->second = std::move(group);
    } else {
      groups.emplace_back(name, std::move(group));
    }
  }
  // Runs only after groups_ is complete, since a growing vector would move the groups and leave
  // these pointers dangling. A letter without a table keeps nullptr, and no word that starts with
  // it is in the dictionary.
  for (char32_t c = kFirstLetter; c <= kLastLetter; ++c) {
    const auto table = bangla_letter_roman(c);
    if (!table) continue;
    for (const auto& [name, group] : checker->groups_) {
      if (name == *table) checker->letter_groups_[c - kFirstLetter] = &group;
    }
  }
  for (const auto& [roman, bangla] : checker->engine_->suffix_map()) {
    checker->suffix_texts_.push_back(bangla);
  }
  // A separate pass, because adding to suffix_texts_ can move its strings and break the views
  // taken of them.
  for (const std::string& s : checker->suffix_texts_) {
    checker->suffixes_.insert(s);
    checker->longest_suffix_ = std::max(checker->longest_suffix_, s.size());
  }
  return checker;
}

const SpellChecker::WordGroup* SpellChecker::group_of(std::string_view word) const {
  if (word.empty()) return nullptr;
  size_t pos = 0;
  const char32_t first = decode_utf8(word, pos);
  // Guards the array index below. Word characters outside the range, such as digits or a leading
  // joiner, have no group.
  if (first < kFirstLetter || first > kLastLetter) return nullptr;
  return letter_groups_[first - kFirstLetter];
}

bool SpellChecker::in_dictionary(std::string_view word) const {
  const WordGroup* group = group_of(word);
  return group != nullptr && group->contains(word);
}

bool SpellChecker::known_split(std::string_view stem) const {
  if (in_dictionary(stem)) return true;
  // The stem failed as written, so a final ঙ or ত is turned back into the ং or ৎ it may stand for:
  // রঙের splits into রঙ + ের and is looked up as রং, and জগতের leads to জগৎ.
  std::string variant(stem);
  if (stem.ends_with("ঙ")) {
    variant.replace(variant.size() - std::string_view("ঙ").size(), std::string::npos, "ং");
  } else if (stem.ends_with("ত")) {
    variant.replace(variant.size() - std::string_view("ত").size(), std::string::npos, "ৎ");
  } else {
    return false;
  }
  return in_dictionary(variant);
}

bool SpellChecker::is_known_word(std::string_view word) const {
  if (word.empty()) return false;
  if (in_dictionary(word)) return true;
  // Split positions from the first character on; only suffixes no longer
  // than the longest known one can match.
  size_t pos = 0;
  // Stepping over the first character keeps the stem from being empty, so a bare suffix is not
  // accepted through a split.
  decode_utf8(word, pos);
  for (; pos < word.size();) {
    const std::string_view suffix = word.substr(pos);
    // Both sizes are in bytes. The cheap length test comes first, then the suffix lookup, and the
    // stem is tried only when the suffix is known.
    if (suffix.size() <= longest_suffix_ && suffixes_.contains(suffix) &&
        known_split(word.substr(0, pos))) {
      return true;
    }
    decode_utf8(word, pos);
  }
  return false;
}

bool SpellChecker::is_user_word(std::string_view word) const {
  std::shared_lock lock(words_lock_);
  return user_words_.find(word) != user_words_.end();
}

bool SpellChecker::is_accepted(std::string_view word, const SpellOptions& options) const {
  std::string storage;
  const std::string_view w = normalized(word, storage);
  // Measured after normalising, so a letter written with a separate nukta counts as the one letter
  // it becomes.
  if (options.ignore_single && utf16_length(w) < 2) return true;
  bool digit = false;
  bool assamese = false;
  bool ancient = false;
  // One matching character anywhere is enough to set a flag, so ক২ counts as a word with a digit.
  for (size_t pos = 0; pos < w.size();) {
    const char32_t c = decode_utf8(w, pos);
    digit = digit || (c >= 0x09E6 && c <= 0x09EF);
    assamese = assamese || c == 0x09F0 || c == 0x09F1;
    ancient = ancient || is_ancient(c);
  }
  if (options.ignore_numbers && digit) return true;
  if (options.ignore_assamese && assamese) return true;
  if (options.ignore_ancient && ancient) return true;
  // Asked before the spelling fixes, so that a word the user added is accepted even when it is a
  // listed wrong spelling.
  if (is_user_word(w)) return true;
  // Being in the dictionary is not enough: a known word for which the engine has a correction is
  // still rejected.
  return is_known_word(w) && !engine_->fix_spelling(w);
}

std::vector<SpellIssue> SpellChecker::check(std::string_view text, const SpellOptions& options) const {
  std::vector<SpellIssue> issues;
  for_each_word(text, [&](std::string_view word, std::uint64_t start, std::uint64_t end) {
    // Reports the word as written, not its normalised form, so that it matches the text between
    // start and end.
    if (!is_accepted(word, options)) issues.push_back({std::string(word), start, end});
  });
  return issues;
}

SpellChecker* spell_checker(const std::shared_ptr<const SpellEngine>& engine) {
  // Never freed: callers on any thread may hold it until the process ends.
  static std::once_flag once;
  static std::atomic<SpellChecker*> checker{nullptr};
  // A call without an engine skips call_once and so does not use up the one build. Such a call may
  // run beside the build on another thread, which is why the pointer is atomic.
  if (engine) std::call_once(once, [&] { checker.store(SpellChecker::build(engine).release()); });
  return checker.load();
}

}  // namespace kiv::core
