// The settings commands: `get_settings` answers the stored record and
// `save_settings` replaces it whole. Both are immediate, so two saves never
// overlap within the process; other processes read settings.json whole,
// since it is only ever replaced through a temporary sibling.
#pragma once

#include <array>
#include <filesystem>
#include <memory>

#include "app/src/commands/command.h"
#include "core/src/platform/file_store.h"
#include "core/src/records/settings.h"

namespace kiv::app {

Reply get_settings(CommandContext& ctx);
// Reads the `settings` argument (the whole record; keys it leaves out take
// their defaults, not the stored values), writes settings.json, mirrors it
// into the shared key and, when the retention changed, prunes the history.
// Answers the record as read. Nothing is written, mirrored or pruned for an
// argument that is rejected.
Reply save_settings(CommandContext& ctx);

// The `settings` argument: an object or an array of the record's fields,
// `typingMode` as the mode's name or an object whose one key is the name.
core::Result<core::Settings> read_settings_arg(const CommandContext& ctx);

// Writes the record with a two-space indent through a temporary sibling, as
// a user file: one already there that does not parse is set aside first, so
// the user's text is kept, and one that cannot be read is left alone. The
// error's detail is the text for the page: the system's message and code.
core::Status write_settings_file(std::shared_ptr<const core::FileStore> files,
                                 const std::filesystem::path& path, const core::Settings& settings);

// The family's commands: the page's name, how it runs, the body.
inline constexpr std::array kSettingsCommands{
    Command{"get_settings", Runs::kImmediate, &get_settings},
    Command{"save_settings", Runs::kImmediate, &save_settings},
};

}  // namespace kiv::app
