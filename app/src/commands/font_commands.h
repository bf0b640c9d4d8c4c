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

#include "app/src/commands/command_bodies.h"

namespace kiv::app {

Reply fonts_list(CommandContext& ctx);
Reply font_install(CommandContext& ctx);
Reply font_remove(CommandContext& ctx);

void add_font_commands(CommandBodies& bodies);

}  // namespace kiv::app
