// The font commands of the page, all tasks:
//
//   fonts_list    {}              the FontsReply: the catalogue's families
//                                 with their status, the other Bangla
//                                 families of the PC, the user fonts folder
//   font_install  {name: text}    installs the family of exactly that name
//                                 for the user; the FontsReply
//   font_remove   {name: text}    takes the program's copies of it out and
//                                 marks it removed; the FontsReply
//
// A name that is no family of the catalogue (letter case counts) is
// "No such font"; a failed copy is "Couldn't copy {family} into {folder}".
#pragma once

#include <array>

#include "app/src/commands/command.h"

namespace kiv::app {

Reply fonts_list(CommandContext& ctx);
Reply font_install(CommandContext& ctx);
Reply font_remove(CommandContext& ctx);

// The family's commands: the page's name, how it runs, the body.
inline constexpr std::array kFontCommands{
    Command{"fonts_list", Runs::kTask, &fonts_list},
    Command{"font_install", Runs::kTask, &font_install},
    Command{"font_remove", Runs::kTask, &font_remove},
};

}  // namespace kiv::app
