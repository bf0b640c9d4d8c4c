// The user's spelling words and their file, a JSON array of strings, kept
// by the user-file rules (core/src/platform/user_file.h): a file that does
// not parse is set aside before a save replaces it, and one that could not
// be read is not replaced until it has been read, so a save never destroys
// words that a load could not see.
#include <algorithm>
#include <mutex>

#include "core/src/base/json_fields.h"
#include "core/src/platform/folder_lock.h"
#include "core/src/spell/spell_checker.h"

namespace kiv::core {

namespace {

using Words = std::set<std::string, std::less<>>;

Result<Words> parse_words(std::string_view text) {
  auto doc = json::parse(text);
  if (!doc) return doc.take_error();
  if (!doc->is_array()) return Error::invalid("the spelling words are not a list");
  Words words;
  for (const json::Value& v : doc->items) {
    if (!v.is_string()) return Error::invalid("a spelling word is not a string");
    words.insert(normalize_nukta(v.string));
  }
  return words;
}

Loaded<Words> read_words_file(const std::optional<UserFile>& file) {
  if (!file) return {};
  return file->load<Words>(parse_words);
}

std::string words_text(const Words& words) {
  return json::write_text(std::vector<std::string>(words.begin(), words.end()), json::Form::Pretty);
}

// `base` with the changes not yet saved made to it.
Words with_changes(Words base, const Words& added, const Words& removed) {
  for (const std::string& word : removed) base.erase(word);
  base.insert(added.begin(), added.end());
  return base;
}

}  // namespace

void SpellChecker::load_words(const std::filesystem::path& path) {
  // An empty path names no file: saving it would write into the working
  // folder.
  std::optional<UserFile> file;
  if (!path.empty()) file.emplace(files_, path);
  Loaded<Words> words = read_words_file(file);
  std::unique_lock lock(words_lock_);
  user_words_ = std::move(words.value);
  added_.clear();
  removed_.clear();
  words_file_ = std::move(file);
}

Status SpellChecker::add_word(std::string_view word) { return change_words(normalize_nukta(word), true); }

Status SpellChecker::remove_word(std::string_view word) { return change_words(normalize_nukta(word), false); }

Status SpellChecker::change_words(std::string word, bool add) {
  std::optional<std::filesystem::path> folder;
  {
    std::shared_lock lock(words_lock_);
    if (words_file_) folder = words_file_->path().parent_path();
  }
  // Another program's change of the file lands before this read or after
  // this save, never between them.
  std::optional<HeldFolderLock> held;
  if (folder) held.emplace(*folder);

  std::unique_lock lock(words_lock_);
  if (add) {
    removed_.erase(word);
    added_.insert(std::move(word));
  } else {
    added_.erase(word);
    removed_.insert(std::move(word));
  }
  if (!words_file_) {
    // Without a file the words live in memory only.
    user_words_ = with_changes(std::move(user_words_), added_, removed_);
    added_.clear();
    removed_.clear();
    return {};
  }
  const Loaded<Words> file = read_words_file(words_file_);
  if (file.state == FileState::Unreadable) {
    // A file that cannot be read now is left alone, and the change waits
    // for a save that can see what the file holds.
    user_words_ = with_changes(std::move(user_words_), added_, removed_);
    return Error::access_denied("Couldn't read " + path_to_utf8(words_file_->path()) +
                                ", so it was left as it was. The change is kept for the next save.");
  }
  // Missing and damaged files hold no words; a damaged one is set aside.
  Words merged = with_changes(file.value, added_, removed_);
  Status saved;
  if (merged != file.value) saved = words_file_->save(file.state, words_text(merged));
  if (saved.ok()) {
    added_.clear();
    removed_.clear();
  }
  user_words_ = std::move(merged);
  return saved;
}

void SpellChecker::refresh_words() {
  // Under the write lock, so that no change of this process is saved
  // between the read and the copy.
  std::unique_lock lock(words_lock_);
  const Loaded<Words> file = read_words_file(words_file_);
  // Words that cannot be read now are not taken as gone.
  if (!words_file_ || file.state == FileState::Unreadable || file.state == FileState::Damaged) return;
  user_words_ = with_changes(file.value, added_, removed_);
}

std::vector<std::string> SpellChecker::user_words() const {
  std::shared_lock lock(words_lock_);
  return {user_words_.begin(), user_words_.end()};
}

}  // namespace kiv::core
