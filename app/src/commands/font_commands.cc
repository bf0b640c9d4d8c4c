/*
 * Answers the font commands by handing the work to the font code and turning its FontsReply into
 * JSON. Install and remove share one path, change_family, and differ only in the function passed
 * to it.
 */
#include "app/src/commands/font_commands.h"

#include "app/src/commands/args.h"
#include "app/src/fonts/font_thread.h"

namespace kiv::app {

namespace {

// The FontsReply as the answer, or the error text.
Reply respond_fonts(core::Result<FontsReply> outcome) {
  if (!outcome) return outcome.take_error();
  return fonts_reply_json(*outcome);
}

using FamilyChange = core::Result<FontsReply> (*)(const FontWork&, std::string_view);

Reply change_family(CommandContext& ctx, FamilyChange change) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  // Checked before the argument is read, so without a font system even a bad name gets the
  // not-built answer.
  if ((*state)->font_system() == nullptr) return not_built(ctx);
  core::Result<std::string> name = read_arg<std::string>(ctx, "name");
  if (!name) return name.take_error();
  return respond_fonts(change(*font_work(**state), *name));
}

}  // namespace

Reply fonts_list(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  const FontCatalogue& catalogue = app_catalogue(**state);
  // Needs no font system: the overview is made from the catalogue and its state file.
  return fonts_reply_json(font_overview(catalogue, core::UserFile((*state)->files(), catalogue.state_path())));
}

Reply font_install(CommandContext& ctx) { return change_family(ctx, &install_font_family); }
Reply font_remove(CommandContext& ctx) { return change_family(ctx, &remove_font_family); }

}  // namespace kiv::app
