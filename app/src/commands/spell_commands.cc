/*
 * Answers the spell checker page by passing its arguments to one checker kept in AppState. Each
 * command takes the state first, then its argument if it has one, and only then asks for the
 * checker, so a malformed call never causes the checker to be built. Checking and listing refresh
 * the user's words beforehand, while adding and removing share one helper that turns the outcome
 * of the save into the answer.
 */
#include "app/src/commands/spell_commands.h"

#include <memory>
#include <string>

#include "app/src/commands/args.h"
#include "app/src/state/app_state.h"
#include "app/src/state/io_error_text.h"
#include "app/src/state/stored_settings.h"
#include "core/src/spell/spell_json.h"
#include "core/src/suggest/engine_spell_services.h"

namespace kiv::app {

namespace {

// Filled by position, so the order must stay that of the SpellOptions members.
core::SpellOptions spell_options(const core::Settings& settings) {
  return {settings.spell_ignore_single, settings.spell_ignore_numbers, settings.spell_ignore_assamese,
          settings.spell_ignore_ancient};
}

// The words after a change, or the failed save's text.
Reply answer_change(const core::SpellChecker& speller, const core::Status& saved) {
  if (!saved) return core::Error{saved.error().code, io_error_text(saved.error())};
  return reply(speller.user_words());
}

}  // namespace

core::SpellChecker& app_speller(AppState& state) {
  // The words are loaded before the checker is handed out, so no command can see it without them.
  // The returned reference belongs to the state and must not outlive it.
  return *state.speller().get_or_init([&state] {
    std::shared_ptr<core::SpellChecker> speller =
        core::SpellChecker::build(std::make_shared<core::EngineSpellServices>(state.engine()),
                                  core::builtin_spell_rules(), state.files());
    speller->load_words(state.data_folder() / kSpellingWordsFile);
    return speller;
  });
}

Reply spell_check(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<std::string> text = read_arg<std::string>(ctx, "text");
  if (!text) return text.take_error();
  core::SpellChecker& speller = app_speller(**state);
  speller.refresh_words();
  const core::Settings settings = read_settings_file(*(*state)->files(), (*state)->data_folder());
  return core::spell_issues_json(speller.check(*text, spell_options(settings)));
}

Reply spell_suggest(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<std::string> word = read_arg<std::string>(ctx, "word");
  if (!word) return word.take_error();
  // Neither the words file nor the settings are read again here, unlike in `spell_check`.
  return core::spell_suggestions_json(app_speller(**state).suggest(*word));
}

Reply spell_words(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::SpellChecker& speller = app_speller(**state);
  speller.refresh_words();
  return reply(speller.user_words());
}

Reply spell_add(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<std::string> word = read_arg<std::string>(ctx, "word");
  if (!word) return word.take_error();
  core::SpellChecker& speller = app_speller(**state);
  // The change is made while the arguments are evaluated, so the helper lists the words as they
  // are afterwards.
  return answer_change(speller, speller.add_word(*word));
}

Reply spell_remove(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<std::string> word = read_arg<std::string>(ctx, "word");
  if (!word) return word.take_error();
  core::SpellChecker& speller = app_speller(**state);
  return answer_change(speller, speller.remove_word(*word));
}

}  // namespace kiv::app
