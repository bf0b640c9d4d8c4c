// The user's spelling words and their file, a JSON array of strings, kept
// by the user-file rules (core/src/platform/user_file.h): a file that does
// not parse is set aside before the first save replaces it, and one that
// could not be read is not replaced until it has been read, so a save never
// destroys words that a load could not see.
#include <algorithm>
#include <mutex>

#include "core/src/base/json_fields.h"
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

}  // namespace

void SpellChecker::load_words(const std::filesystem::path& path) {
  // An empty path names no file: saving it would write into the working
  // folder.
  std::optional<UserFile> file;
  if (!path.empty()) file.emplace(files_, path);
  Loaded<Words> words = read_words_file(file);
  std::unique_lock lock(words_lock_);
  user_words_ = std::move(words.value);
  words_file_ = std::move(file);
  words_state_ = words.state;
}

Status SpellChecker::add_word(std::string_view word) {
  std::unique_lock lock(words_lock_);
  if (!user_words_.insert(normalize_nukta(word)).second) return {};
  return save_words();
}

Status SpellChecker::remove_word(std::string_view word) {
  std::unique_lock lock(words_lock_);
  const auto it = user_words_.find(normalize_nukta(word));
  if (it == user_words_.end()) return {};
  user_words_.erase(it);
  return save_words();
}

std::vector<std::string> SpellChecker::user_words() const {
  std::shared_lock lock(words_lock_);
  return {user_words_.begin(), user_words_.end()};
}

Status SpellChecker::save_words() {
  if (!words_file_) return {};
  if (words_state_ == FileState::Unreadable) {
    // The words the load could not see are still in the file: take them in
    // once it reads, and leave it alone while it does not (the save below
    // then refuses).
    Loaded<Words> file = read_words_file(words_file_);
    if (file.state != FileState::Unreadable) {
      user_words_.merge(file.value);
      words_state_ = file.state;
    }
  }
  Status saved = words_file_->save(words_state_, words_text(user_words_));
  if (saved.ok()) words_state_ = FileState::Read;
  return saved;
}

}  // namespace kiv::core
