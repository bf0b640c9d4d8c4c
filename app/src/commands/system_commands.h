// The system commands: `about`, `open_credits`, `open_keyboard_settings`,
// `open_font_settings`, `open_onscreen_keyboard`, `keyboard_enabled`, and
// "Check my PC" (`pc_check`, `pc_repair`, `pc_report`). None takes
// arguments; keys a call carries are ignored. They reach Windows through
// the state's SystemAccess; without one they answer that this part is not
// built in.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/src/commands/command.h"

namespace kiv::app {

Reply about(CommandContext& ctx);
Reply open_credits(CommandContext& ctx);
Reply open_keyboard_settings(CommandContext& ctx);
Reply open_font_settings(CommandContext& ctx);
Reply open_onscreen_keyboard(CommandContext& ctx);
Reply keyboard_enabled(CommandContext& ctx);
Reply pc_check(CommandContext& ctx);
Reply pc_repair(CommandContext& ctx);
Reply pc_report(CommandContext& ctx);

// The family's commands: the page's name, how it runs, the body.
inline constexpr std::array kSystemCommands{
    Command{"about", Runs::kImmediate, &about},
    Command{"open_credits", Runs::kImmediate, &open_credits},
    Command{"open_keyboard_settings", Runs::kTask, &open_keyboard_settings},
    Command{"open_font_settings", Runs::kImmediate, &open_font_settings},
    Command{"open_onscreen_keyboard", Runs::kImmediate, &open_onscreen_keyboard},
    Command{"keyboard_enabled", Runs::kTask, &keyboard_enabled},
    Command{"pc_check", Runs::kTask, &pc_check},
    Command{"pc_repair", Runs::kTask, &pc_repair},
    Command{"pc_report", Runs::kTask, &pc_report},
};

// The first name `about` shows for a display name: its first word when the
// name holds a space, else the single word only when it begins with an
// upper-case letter; otherwise none (null in the answer).
std::optional<std::string> first_name(std::string_view display_name);

}  // namespace kiv::app
