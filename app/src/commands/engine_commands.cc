/*
 * Bodies of the engine commands: each takes the AppState if it needs one, reads its arguments, and
 * returns JSON text or the first error met. Conversions and suggestions go through the state's
 * engine, while the learning commands read or replace files in the data folder and leave that
 * engine alone. Counting treats an unreadable or malformed file as empty, but a failed clear is
 * reported. The last part gives Habits its JSON field names.
 */
#include "app/src/commands/engine_commands.h"

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/src/commands/args.h"
#include "app/src/commands/word_commands.h"
#include "app/src/state/app_state.h"
#include "app/src/state/io_error_text.h"
#include "app/src/state/stored_settings.h"
#include "core/src/bijoy/bijoy.h"
#include "core/src/layouts/layout_table.h"
#include "core/src/platform/folder_lock.h"
#include "core/src/records/learning.h"
#include "core/src/suggest/suggest_options.h"

namespace kiv::app {

namespace {

// Replaces a file of the data folder that the commands clear, whatever it
// held: the user asked for it to be emptied. The engines of the running
// applications merge their counts into the same files under the folder's
// lock, so the clear takes it too: it never lands between a save's read and
// its replace, where the save would write the old counts back. Without the
// lock file the clear still runs, as the engines' saves do.
Reply replace_with(const AppState& state, std::string_view name, std::string_view content) {
  // Declared outside the block so the lock is given up before the result is looked at and the
  // error text is built.
  core::Status written;
  {
    const core::HeldFolderLock lock(state.data_folder());
    written = state.files()->replace(state.data_folder() / name, content, core::Flush::kToDisk);
  }
  if (!written) return core::Error{written.error().code, io_error_text(written.error())};
  return reply_null();
}

// Duplicates count once and one value that isn't a string voids the whole file: {"a":"x","a":"y"}
// gives 1, {"a":"x","b":1} gives 0. The set holds views into doc, so doc must outlive it.
uint64_t distinct_string_keys(std::string_view text) {
  core::Result<core::json::Value> doc = core::json::parse(text);
  if (!doc || !doc->is_object()) return 0;
  std::set<std::string_view> keys;
  for (const auto& [key, value] : doc->members) {
    if (!value.is_string()) return 0;
    keys.insert(key);
  }
  return keys.size();
}

}  // namespace

Reply phonetic(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<std::string> text = read_arg<std::string>(ctx, "text");
  if (!text) return text.take_error();
  return reply((*state)->engine()->phonetic(*text));
}

Reply phonetic_many(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<std::vector<std::string>> texts = read_arg<std::vector<std::string>>(ctx, "texts");
  if (!texts) return texts.take_error();
  const core::Engine& engine = *(*state)->engine();
  // Each text is overwritten in place, so the reply has the same length and order as the input,
  // empty texts included.
  for (std::string& text : *texts) text = engine.phonetic(text);
  return reply(*texts);
}

// Arguments are read before any file, so a bad call returns without touching the engine's word
// lists.
Reply suggestions(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<std::string> roman = read_arg<std::string>(ctx, "roman");
  if (!roman) return roman.take_error();
  AppState& app_state = **state;
  core::Engine& engine = *app_state.engine();
  std::unordered_map<std::string, std::string> user_words;
  for (core::UserWord& word : load_user_words(app_state).value) {
    // An entry needs both sides: without a roman key it can't be looked up, and a blank text would
    // be an empty candidate.
    if (word.roman.empty() || word.text.empty()) continue;
    user_words.insert_or_assign(std::move(word.roman), std::move(word.text));  // the last one wins
  }
  // These setters change the engine that the whole AppState shares. Immediate commands don't
  // overlap, so the lists set here are still in place when suggestions runs below; as a task this
  // body would lose that guarantee.
  engine.set_user_words(user_words);
  engine.set_english_edits(load_english_words(app_state).value);
  const core::Settings settings = read_settings_file(*app_state.files(), app_state.data_folder());
  // Already JSON text, so it is returned as it is; passing it through reply would encode it a
  // second time as a string.
  return core::write_suggestions(engine.suggestions(*roman, core::suggest_options(settings), {}));
}

Reply to_bijoy(CommandContext& ctx) {
  core::Result<std::string> text = read_arg<std::string>(ctx, "text");
  if (!text) return text.take_error();
  return reply(core::unicode_to_bijoy(*text));
}

Reply layouts(CommandContext&) { return core::layout_table().json(); }

Reply learned_count(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<std::string> text = (*state)->files()->read_text((*state)->data_folder() / kPicksFile);
  // A file that can't be read, such as one not written yet, counts as 0 rather than as an error.
  return reply(text ? distinct_string_keys(*text) : uint64_t{0});
}

Reply clear_learned(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  return replace_with(**state, kPicksFile, "{}");
}

Reply habits(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<std::string> text = (*state)->files()->read_text((*state)->data_folder() / kLearnedFile);
  core::Learned learned;
  // A missing or malformed file leaves an empty record, so the page gets zeros instead of an
  // error.
  if (text) learned = core::read_learned(*text).value_or(core::Learned{});
  Habits answer;
  answer.words = learned.words.size();
  // A new word counts from its second use: counts of 1, 2 and 5 add 0 + 1 + 1 = 2.
  for (const auto& [word, count] : learned.new_words) answer.new_words += count >= 2 ? 1 : 0;
  return reply(answer);
}

Reply clear_habits(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  // The file is rewritten from a fresh record, not deleted; apart from seeded every field keeps
  // its default.
  core::Learned cleared;
  cleared.seeded = true;
  return replace_with(**state, kLearnedFile, core::write_learned(cleared));
}

}  // namespace kiv::app

namespace kiv::core::json {

std::span<const FieldDef<app::Habits>> RecordTable<app::Habits>::fields() {
  // Static because the returned span only points at the array. The order here is the order of the
  // keys in the answer.
  static const FieldDef<app::Habits> k[] = {
      field<&app::Habits::words>("words"),
      field<&app::Habits::new_words>("newWords"),
  };
  return k;
}

}  // namespace kiv::core::json
