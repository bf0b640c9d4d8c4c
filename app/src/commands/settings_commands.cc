#include "app/src/commands/settings_commands.h"

#include "app/src/commands/args.h"
#include "app/src/state/app_state.h"
#include "app/src/state/io_error_text.h"
#include "app/src/state/shared_key.h"
#include "app/src/state/stored_settings.h"
#include "core/src/base/file_io.h"

namespace kiv::app {

Reply get_settings(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  return core::write_settings(read_settings_file((*state)->data_folder()), core::json::Form::Compact);
}

core::Result<core::Settings> read_settings_arg(const CommandContext& ctx) {
  return read_arg<core::Settings>(ctx, "settings");
}

core::Status write_settings_file(const std::filesystem::path& path, const core::Settings& settings) {
  const core::FileText existing = core::read_text_file(path);
  const bool damaged = existing.error == core::ReadError::NotUtf8 ||
                       (existing.ok() && !core::read_settings(existing.text).ok());
  if (damaged) {
    core::Result<std::filesystem::path> aside = core::set_aside(path);
    if (!aside) return core::Error{io_error_text(aside.error())};
  }
  core::Status written = core::replace_file(path, core::write_settings(settings, core::json::Form::Pretty));
  if (!written) return core::Error{io_error_text(written.error())};
  return {};
}

Reply save_settings(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  AppState& app_state = **state;
  core::Result<core::Settings> settings = read_settings_arg(ctx);
  if (!settings) return settings.take_error();

  const uint32_t old_retention = read_settings_file(app_state.data_folder()).history_retention_days;
  const std::filesystem::path path = app_state.data_folder() / kSettingsFile;
  if (core::Status written = write_settings_file(path, *settings); !written) return written.error();
  if (RegistryWriter* registry = app_state.registry()) mirror_to_shared_key(path, *registry, app_state.now());
  if (settings->history_retention_days != old_retention) prune_history(app_state);
  return core::write_settings(*settings, core::json::Form::Compact);
}

void add_settings_commands(CommandBodies& bodies) {
  bodies.set("get_settings", &get_settings);
  bodies.set("save_settings", &save_settings);
}

}  // namespace kiv::app
