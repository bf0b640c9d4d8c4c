#include "app/src/commands/word_commands.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "app/src/commands/args.h"
#include "app/src/state/app_state.h"
#include "app/src/state/io_error_text.h"
#include "app/src/state/shared_key.h"
#include "core/src/base/os.h"
#include "core/src/base/utf.h"

namespace kiv::app {

namespace {

Reply answer_user_words(const std::vector<core::UserWord>& words) {
  return core::write_user_words(words, core::json::Form::Compact);
}

Reply answer_english_rows(core::Engine& engine) { return core::write_english_rows(engine.english_rows()); }

// Writes the list and answers it, or the write's text.
Reply save_user_words(const AppState& state, core::FileState found, const std::vector<core::UserWord>& words) {
  const core::Status saved =
      save_mirrored_file(state, kUserWordsFile, found, core::write_user_words(words, core::json::Form::Pretty));
  if (!saved) return saved.error();
  return answer_user_words(words);
}

}  // namespace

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
  if (found == core::FileState::Unreadable) {
    return core::Error::access_denied("Kiv couldn't read " + path.string() +
                                      ", so it left the file as it was. Nothing was saved.");
  }
  const core::Status saved = core::UserFile(state.files(), path).save(found, content);
  if (!saved) return core::Error{saved.error().code, io_error_text(saved.error())};
  if (Registry* registry = state.registry()) {
    mirror_to_shared_key(*state.files(), path, *registry, state.now());
  }
  return {};
}

std::string new_word_id(uint32_t process_id, std::chrono::system_clock::time_point now) {
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  // The clock's nanoseconds fit in 64 bits, so bits 64 to 95 stay 0.
  const unsigned long long low = nanoseconds > 0 ? static_cast<unsigned long long>(nanoseconds) : 0;
  char id[33];
  std::snprintf(id, sizeof id, "%08X00000000%016llX", static_cast<unsigned>(process_id), low);
  return id;
}

Reply list_words(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  return answer_user_words(load_user_words(**state).value);
}

Reply save_word(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<core::UserWord> word = read_arg<core::UserWord>(ctx, "word");
  if (!word) return word.take_error();
  word->roman = std::string(core::trim(word->roman));
  word->text = std::string(core::trim(word->text));
  if (word->roman.empty() || word->text.empty()) return core::Error::invalid("Both fields are needed");

  core::Loaded<std::vector<core::UserWord>> list = load_user_words(**state);
  std::vector<core::UserWord>& words = list.value;
  auto same = words.end();
  if (!word->id.empty()) {
    same = std::find_if(words.begin(), words.end(), [&](const core::UserWord& w) { return w.id == word->id; });
  }
  if (same != words.end()) {
    *same = std::move(*word);
  } else {
    if (word->id.empty()) word->id = new_word_id(static_cast<uint32_t>(core::os::process_id()), (*state)->now());
    words.push_back(std::move(*word));
  }
  return save_user_words(**state, list.state, words);
}

Reply delete_word(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<std::string> id = read_arg<std::string>(ctx, "id");
  if (!id) return id.take_error();
  core::Loaded<std::vector<core::UserWord>> list = load_user_words(**state);
  std::erase_if(list.value, [&](const core::UserWord& w) { return w.id == *id; });
  return save_user_words(**state, list.state, list.value);
}

Reply english_words(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Engine& engine = *(*state)->engine();
  engine.set_english_edits(load_english_words(**state).value);
  return answer_english_rows(engine);
}

Reply english_save(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<core::EnglishWord> word = read_arg<core::EnglishWord>(ctx, "word");
  if (!word) return word.take_error();
  core::Engine& engine = *(*state)->engine();
  core::Loaded<std::vector<core::EnglishWord>> edits = load_english_words(**state);
  core::EnglishWords::upsert(edits.value, engine.english_shipped(word->en), *word);
  const core::Status saved = save_mirrored_file(**state, kEnglishWordsFile, edits.state,
                                                core::write_english_words(edits.value, core::json::Form::Pretty));
  if (!saved) return saved.error();
  engine.set_english_edits(edits.value);
  return answer_english_rows(engine);
}

Reply english_meaning(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<std::string> roman = read_arg<std::string>(ctx, "roman");
  if (!roman) return roman.take_error();
  core::Result<std::vector<std::string>> bn = read_arg<std::vector<std::string>>(ctx, "bn");
  if (!bn) return bn.take_error();
  const std::optional<std::string> meaning = (*state)->engine()->bangla_meaning(*roman, *bn, 1);
  return reply(meaning.value_or(""));
}

}  // namespace kiv::app
