/*
 * Reads and replaces the stored settings for the page. A save runs in a fixed order: parse the
 * argument, note the old retention, write the file, mirror it, then prune the history. An error in
 * parsing or writing ends the save there, so the later steps follow only a file that was really
 * written.
 */
#include "app/src/commands/settings_commands.h"

#include "app/src/commands/args.h"
#include "app/src/state/app_state.h"
#include "app/src/state/io_error_text.h"
#include "app/src/state/shared_key.h"
#include "app/src/state/stored_settings.h"
#include "core/src/platform/user_file.h"

namespace kiv::app {

Reply get_settings(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  return core::write_settings(read_settings_file(*(*state)->files(), (*state)->data_folder()),
                              core::json::Form::Compact);
}

core::Result<core::Settings> read_settings_arg(const CommandContext& ctx) {
  return read_arg<core::Settings>(ctx, "settings");
}

core::Status write_settings_file(std::shared_ptr<const core::FileStore> files,
                                 const std::filesystem::path& path, const core::Settings& settings) {
  const core::UserFile file(std::move(files), path);
  // Loaded only for its state; the parsed record is dropped. `save` below needs that state to know
  // what it is replacing.
  const core::FileState found = file.load<core::Settings>(&core::read_settings).state;
  if (found == core::FileState::Unreadable) {
    return core::Error::access_denied("Kiv couldn't read " + path.string() +
                                      ", so it left the file as it was. Nothing was saved.");
  }
  const core::Status saved = file.save(found, core::write_settings(settings, core::json::Form::Pretty));
  if (!saved) return core::Error{saved.error().code, io_error_text(saved.error())};
  return {};
}

Reply save_settings(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  AppState& app_state = **state;
  core::Result<core::Settings> settings = read_settings_arg(ctx);
  if (!settings) return settings.take_error();

  const std::shared_ptr<const core::FileStore>& files = app_state.files();
  // Has to be read before the write, or the comparison below would set the new value against
  // itself and never prune.
  const uint32_t old_retention = read_settings_file(*files, app_state.data_folder()).history_retention_days;
  const std::filesystem::path path = app_state.data_folder() / kSettingsFile;
  if (core::Status written = write_settings_file(files, path, *settings); !written) return written.error();
  // Without a registry the mirroring is skipped and the save still succeeds.
  if (Registry* registry = app_state.registry()) {
    mirror_to_shared_key(*files, path, *registry, app_state.now());
  }
  if (settings->history_retention_days != old_retention) prune_history(app_state);
  // Answers the parsed record, so the page also sees the defaults filled in for keys it left out.
  return core::write_settings(*settings, core::json::Form::Compact);
}

}  // namespace kiv::app
