// The user's spelling words and their file, a JSON array of strings.
//
// A file that exists but does not parse is set aside before the first save
// replaces it, and a file that could not be read for another reason is not
// replaced until it has been read, so a save never destroys words that a
// load could not see.
#include <algorithm>
#include <mutex>

#include "core/src/base/file_io.h"
#include "core/src/base/json.h"
#include "core/src/spell/spell_checker.h"

namespace kiv::core {

namespace {

struct WordsFile {
  enum class State { Read, Missing, Unparsable, Unreadable };
  State state = State::Missing;
  std::set<std::string, std::less<>> words;
};

WordsFile read_words_file(const std::filesystem::path& path) {
  WordsFile out;
  if (path.empty()) return out;
  const Result<std::string> file = read_text_file(path);
  if (file.failed_with(ErrorCode::Missing)) return out;
  if (file.failed_with(ErrorCode::NotUtf8)) {
    out.state = WordsFile::State::Unparsable;
    return out;
  }
  if (!file.ok()) {
    out.state = WordsFile::State::Unreadable;
    return out;
  }
  auto doc = json::parse(*file);
  const bool strings = doc && doc->is_array() &&
                       std::all_of(doc->items.begin(), doc->items.end(),
                                   [](const json::Value& v) { return v.is_string(); });
  if (!strings) {
    out.state = WordsFile::State::Unparsable;
    return out;
  }
  for (const json::Value& v : doc->items) out.words.insert(normalize_nukta(v.string));
  out.state = WordsFile::State::Read;
  return out;
}

std::string words_text(const std::set<std::string, std::less<>>& words) {
  json::Writer writer(json::Form::Pretty);
  writer.begin_array();
  for (const std::string& w : words) writer.string(w);
  writer.end_array();
  return writer.take();
}

}  // namespace

void SpellChecker::load_words(const std::filesystem::path& path) {
  WordsFile file = read_words_file(path);
  std::unique_lock lock(words_lock_);
  user_words_ = std::move(file.words);
  words_path_ = path;
  switch (file.state) {
    case WordsFile::State::Unparsable: words_file_ = FileState::Unparsable; break;
    case WordsFile::State::Unreadable: words_file_ = FileState::Unreadable; break;
    default: words_file_ = FileState::Fine; break;
  }
}

void SpellChecker::add_word(std::string_view word) {
  std::unique_lock lock(words_lock_);
  if (user_words_.insert(normalize_nukta(word)).second) save_words();
}

void SpellChecker::remove_word(std::string_view word) {
  std::unique_lock lock(words_lock_);
  const auto it = user_words_.find(normalize_nukta(word));
  if (it == user_words_.end()) return;
  user_words_.erase(it);
  save_words();
}

std::vector<std::string> SpellChecker::user_words() const {
  std::shared_lock lock(words_lock_);
  return {user_words_.begin(), user_words_.end()};
}

void SpellChecker::save_words() {
  // An empty path names no file: saving it would write into the working folder.
  if (!words_path_ || words_path_->empty()) return;
  const std::filesystem::path& path = *words_path_;
  if (words_file_ == FileState::Unreadable) {
    // The words the load could not see are still in the file: take them in
    // once it reads, and leave it alone while it does not.
    WordsFile file = read_words_file(path);
    if (file.state == WordsFile::State::Unreadable) return;
    user_words_.merge(file.words);
    words_file_ = file.state == WordsFile::State::Unparsable ? FileState::Unparsable : FileState::Fine;
  }
  if (words_file_ == FileState::Unparsable) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      if (!set_aside(path)) return;
    } else if (ec) {
      return;
    }
    words_file_ = FileState::Fine;
  }
  (void)replace_file(path, words_text(user_words_));
}

}  // namespace kiv::core
