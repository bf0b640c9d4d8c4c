// The Bangla spell checker: checks a text against the built-in dictionary,
// the known suffixes and the user's spelling words, and suggests
// corrections for one word.
//
// One SpellChecker serves the whole process (see spell_checker()). After the
// build its rules, word groups and suffixes are read-only and read without a
// lock from any thread; the user words have a reader-writer lock of their
// own. A change takes the words file's folder lock, then that lock, and
// saves the file while holding both.
#pragma once

#include "core/src/text/edit_distance.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/src/base/result.h"
#include "core/src/platform/file_store.h"
#include "core/src/platform/user_file.h"
#include "core/src/records/spell_options.h"
#include "core/src/spell/spell_engine.h"
#include "core/src/spell/spell_rules.h"

namespace kiv::core {

// One word of a text, with its place counted in UTF-16 code units.
struct SpellIssue {
  std::string word;  // as it stands in the text
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool operator==(const SpellIssue&) const = default;
};

struct SpellSuggestions {
  std::vector<std::string> suggestions;  // the best-founded candidates, ranked
  std::vector<std::string> all;          // those and the near misses, ranked
};

// The Bangla words of a text in text order.
std::vector<SpellIssue> spell_tokenize(std::string_view text);

class SpellChecker {
 public:
  // Word groups of every dictionary table, the Bangla suffixes of the
  // engine's suffix map; no user words and no words file yet.
  // The words file is read and written through `files`.
  static std::unique_ptr<SpellChecker> build(
      std::shared_ptr<const SpellEngine> engine, SpellRules rules = builtin_spell_rules(),
      std::shared_ptr<const FileStore> files = posix_file_store());

  // The rejected words of the text, in text order.
  std::vector<SpellIssue> check(std::string_view text, const SpellOptions& options) const;
  bool is_accepted(std::string_view word, const SpellOptions& options) const;
  // Of a nukta-normalised word.
  bool is_known_word(std::string_view word) const;
  bool in_dictionary(std::string_view word) const;
  bool is_user_word(std::string_view word) const;

  SpellSuggestions suggest(std::string_view word) const;
  // Dictionary and user words that fit the pattern of a roman key as a whole.
  std::vector<std::string> regex_candidates(std::string_view key) const;
  // Dictionary words of the text's first letter and user words within one edit.
  std::vector<std::string> near_miss_candidates(std::string_view text) const;

  // The user's spelling words and their file, which other programs change
  // too. A load replaces the words by those of the file and remembers the
  // path. Each change reads the file again under its folder's lock (as the
  // engine's own files are), makes the change to what it holds and replaces
  // it, so that it never writes back words another program has removed or
  // drops one it has added; it gives that save's result (success when the
  // file needs no change or there is no file). A change whose save failed
  // stays in memory, and the next change writes it too. refresh_words takes
  // in what the file holds now, with the changes not yet saved.
  void load_words(const std::filesystem::path& path);
  Status add_word(std::string_view word);
  Status remove_word(std::string_view word);
  void refresh_words();
  std::vector<std::string> user_words() const;

 private:
  using WordGroup = std::unordered_set<std::string_view>;

  SpellChecker(std::shared_ptr<const SpellEngine> engine, SpellRules rules,
               std::shared_ptr<const FileStore> files);
  const WordGroup* group_of(std::string_view word) const;
  bool known_split(std::string_view stem) const;
  Status change_words(std::string word, bool add);

  const SpellRules rules_;
  std::shared_ptr<const SpellEngine> engine_;
  const std::shared_ptr<const FileStore> files_;
  // Word groups by dictionary table, and each initial letter's group.
  std::vector<std::pair<std::string, WordGroup>> groups_;
  std::array<const WordGroup*, 0x09DF - 0x0985 + 1> letter_groups_{};
  std::vector<std::string> suffix_texts_;
  std::unordered_set<std::string_view> suffixes_;  // views into suffix_texts_
  size_t longest_suffix_ = 0;                      // in bytes

  mutable std::shared_mutex words_lock_;
  std::set<std::string, std::less<>> user_words_;
  // The changes made here that no save has written yet.
  std::set<std::string, std::less<>> added_;
  std::set<std::string, std::less<>> removed_;
  std::optional<UserFile> words_file_;
};

// Joins a stem and a Bangla suffix as written: ং and ৎ before a suffix turn
// back into ঙ and ত, and য় comes between a vowel and a vowel sign.
std::string join_word_parts(std::string_view stem, std::string_view suffix);
// Whether the candidate is at most one edit away from the target.
bool within_one_edit(std::u32string_view target, std::string_view candidate);
// Candidates ranked by how close their roman key and their letters come to
// the word; equal ranks keep byte order.
std::vector<std::string> rank_suggestions(std::string_view word,
                                          const std::set<std::string>& candidates);

// The process-wide checker, built from the first engine given and kept with
// it for the life of the process; later engines are ignored. Without an
// engine, the checker when it has been built, else nullptr.
SpellChecker* spell_checker(const std::shared_ptr<const SpellEngine>& engine);

}  // namespace kiv::core
