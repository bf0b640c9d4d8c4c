/*
 * Serves the Dictionary page's commands over two lists kept as files. A command gets the
 * application state, reads its arguments and returns the first error before it changes anything.
 * Changes go through change_list, which loads, edits and saves under the folder's lock and ends in
 * save_mirrored_file; plain reads take no lock here. Personal words are answered straight from the
 * list, while English edits are first handed to the engine, which merges them with its built-in
 * words into the rows shown.
 */
#include "app/src/commands/word_commands.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include "app/src/commands/args.h"
#include "app/src/state/app_state.h"
#include "app/src/state/io_error_text.h"
#include "app/src/state/shared_key.h"
#include "core/src/base/os.h"
#include "core/src/base/utf.h"
#include "core/src/platform/folder_lock.h"

namespace kiv::app {

namespace {

Reply answer_user_words(const std::vector<core::UserWord>& words) {
  return core::write_user_words(words, core::json::Form::Compact);
}

Reply answer_english_rows(core::Engine& engine) { return core::write_english_rows(engine.english_rows()); }

std::string user_words_text(const std::vector<core::UserWord>& words) {
  return core::write_user_words(words, core::json::Form::Pretty);
}

std::string english_words_text(const std::vector<core::EnglishWord>& words) {
  return core::write_english_words(words, core::json::Form::Pretty);
}

// Loads a list of the data folder, changes it and saves it under the
// folder's lock, so that two programs changing the same file at once never
// both start from the same old list. Gives the list as saved, or the
// save's failure.
template <class T>
core::Result<std::vector<T>> change_list(const AppState& state, std::string_view name,
                                         core::Loaded<std::vector<T>> (*load)(const AppState&),
                                         std::string (*text)(const std::vector<T>&),
                                         const std::function<void(std::vector<T>&)>& change) {
  // Held until the return, so it covers the load, the save and the mirroring.
  const core::HeldFolderLock lock(state.data_folder());
  core::Loaded<std::vector<T>> list = load(state);
  // Runs even when the file was unreadable and the list is therefore empty; the save then refuses
  // and the edit is dropped.
  change(list.value);
  const core::Status saved = save_mirrored_file(state, name, list.state, text(list.value));
  if (!saved) return saved.error();
  // A member of a local is copied on return unless it is moved.
  return std::move(list.value);
}

Reply change_user_words(const AppState& state, const std::function<void(std::vector<core::UserWord>&)>& change) {
  core::Result<std::vector<core::UserWord>> words =
      change_list<core::UserWord>(state, kUserWordsFile, &load_user_words, &user_words_text, change);
  if (!words) return words.take_error();
  return answer_user_words(*words);
}

}  // namespace

// The state that comes with the list must travel on to the save: an empty list alone doesn't tell
// a missing file from a damaged or unreadable one.
core::Loaded<std::vector<core::UserWord>> load_user_words(const AppState& state) {
  return core::UserFile(state.files(), state.data_folder() / kUserWordsFile)
      .load<std::vector<core::UserWord>>(&core::read_user_words);
}

core::Loaded<std::vector<core::EnglishWord>> load_english_words(const AppState& state) {
  return core::UserFile(state.files(), state.data_folder() / kEnglishWordsFile)
      .load<std::vector<core::EnglishWord>>(&core::read_english_words);
}

core::Status save_mirrored_file(const AppState& state, std::string_view name, core::FileState found,
                                std::string_view content) {
  const std::filesystem::path path = state.data_folder() / name;
  // An unreadable file loads as an empty list, so writing `content` would wipe out entries that
  // were never seen.
  if (found == core::FileState::Unreadable) {
    return core::Error::access_denied("Kiv couldn't read " + path.string() +
                                      ", so it left the file as it was. Nothing was saved.");
  }
  const core::Status saved = core::UserFile(state.files(), path).save(found, content);
  if (!saved) return core::Error{saved.error().code, io_error_text(saved.error())};
  // Without a registry there is no mirror. A failed save has already returned, so the shared key
  // isn't given a list the file lacks.
  if (Registry* registry = state.registry()) {
    mirror_to_shared_key(*state.files(), path, *registry, state.now());
  }
  return {};
}

std::string new_word_id(uint32_t process_id, std::chrono::system_clock::time_point now) {
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  // The clock's nanoseconds fit in 64 bits, so bits 64 to 95 stay 0.
  const unsigned long long low = nanoseconds > 0 ? static_cast<unsigned long long>(nanoseconds) : 0;
  // 32 digits and the final zero: 8 for the process id, 8 fixed zeros and 16 for the clock.
  // Process 0xAB12 gives an id that begins with 0000AB12.
  char id[33];
  std::snprintf(id, sizeof id, "%08X00000000%016llX", static_cast<unsigned>(process_id), low);
  return id;
}

Reply list_words(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  // The load state is dropped here, so a damaged or unreadable file shows as an empty list.
  return answer_user_words(load_user_words(**state).value);
}

Reply save_word(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<core::UserWord> word = read_arg<core::UserWord>(ctx, "word");
  if (!word) return word.take_error();
  // Trimmed before the check, so a field of spaces alone counts as empty.
  word->roman = std::string(core::trim(word->roman));
  word->text = std::string(core::trim(word->text));
  if (word->roman.empty() || word->text.empty()) return core::Error::invalid("Both fields are needed");

  // Made only for a word that passed the checks. The process id keeps apart words that two running
  // programs make at the same instant.
  if (word->id.empty()) word->id = new_word_id(static_cast<uint32_t>(core::os::process_id()), (*state)->now());
  return change_user_words(**state, [&](std::vector<core::UserWord>& words) {
    // Only the first entry with this id is replaced; later duplicates stay. `word` is moved away
    // here, so the change must run just once.
    const auto same =
        std::find_if(words.begin(), words.end(), [&](const core::UserWord& w) { return w.id == word->id; });
    if (same != words.end()) *same = std::move(*word);
    else words.push_back(std::move(*word));
  });
}

Reply delete_word(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<std::string> id = read_arg<std::string>(ctx, "id");
  if (!id) return id.take_error();
  return change_user_words(**state, [&](std::vector<core::UserWord>& words) {
    std::erase_if(words, [&](const core::UserWord& w) { return w.id == *id; });
  });
}

Reply english_words(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Engine& engine = *(*state)->engine();
  // Edits another program has saved since the last call reach the engine before its rows are read.
  engine.set_english_edits(load_english_words(**state).value);
  return answer_english_rows(engine);
}

Reply english_save(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<core::EnglishWord> word = read_arg<core::EnglishWord>(ctx, "word");
  if (!word) return word.take_error();
  core::Engine& engine = *(*state)->engine();
  // Empty for a word the engine doesn't ship. With it, upsert can drop an edit that only repeats
  // the built-in entry.
  const std::optional<core::EnglishWord> shipped = engine.english_shipped(word->en);
  core::Result<std::vector<core::EnglishWord>> edits = change_list<core::EnglishWord>(
      **state, kEnglishWordsFile, &load_english_words, &english_words_text,
      [&](std::vector<core::EnglishWord>& list) { core::EnglishWords::upsert(list, shipped, *word); });
  if (!edits) return edits.take_error();
  // Set only after the save succeeded, so a failed save leaves the engine on its old edits.
  engine.set_english_edits(*edits);
  return answer_english_rows(engine);
}

Reply english_meaning(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<std::string> roman = read_arg<std::string>(ctx, "roman");
  if (!roman) return roman.take_error();
  core::Result<std::vector<std::string>> bn = read_arg<std::vector<std::string>>(ctx, "bn");
  if (!bn) return bn.take_error();
  // Spellings in `bn` are not offered again: ami gives আমি, but with আমি in `bn` there is no
  // meaning, and the page gets an empty string instead of null.
  const std::optional<std::string> meaning = (*state)->engine()->bangla_meaning(*roman, *bn, 1);
  return reply(meaning.value_or(""));
}

}  // namespace kiv::app
