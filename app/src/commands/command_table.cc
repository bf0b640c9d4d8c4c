/*
 * Joins the families' arrays into one table at build time and looks names up in it. A row's
 * position in the join is the index that find_command returns and CommandBodies stores by, so the
 * count, the rows and the bodies stay in step.
 */
#include "app/src/commands/command_table.h"

#include <algorithm>
#include <array>

#include "app/src/commands/account_commands.h"
#include "app/src/commands/clipboard_commands.h"
#include "app/src/commands/dictation_commands.h"
#include "app/src/commands/engine_commands.h"
#include "app/src/commands/font_commands.h"
#include "app/src/commands/history_commands.h"
#include "app/src/commands/launch_commands.h"
#include "app/src/commands/settings_commands.h"
#include "app/src/commands/spell_commands.h"
#include "app/src/commands/system_commands.h"
#include "app/src/commands/update_commands.h"
#include "app/src/commands/word_commands.h"

namespace kiv::app {

namespace {

// The fold copies the families from left to right, each starting where the one before ended:
// families of 2 and 3 rows fill indexes 0 to 1 and 2 to 4.
template <size_t... N>
constexpr auto join(const std::array<Command, N>&... families) {
  std::array<Command, (N + ...)> all{};
  auto at = all.begin();
  ((at = std::copy(families.begin(), families.end(), at)), ...);
  return all;
}

constexpr auto kTable = join(kLaunchCommands, kSettingsCommands, kWordCommands, kEngineCommands, kSpellCommands,
                             kHistoryCommands, kClipboardCommands, kFontCommands, kDictationCommands,
                             kUpdateCommands, kAccountCommands, kSystemCommands);

// find_command returns the first match, so the second of two equal names could never be reached.
constexpr bool names_unique() {
  for (size_t i = 0; i < kTable.size(); ++i) {
    for (size_t j = i + 1; j < kTable.size(); ++j) {
      if (kTable[i].name == kTable[j].name) return false;
    }
  }
  return true;
}
static_assert(names_unique(), "two commands of the families' tables share a name");

constexpr bool shorter(const Command& a, const Command& b) { return a.name.size() < b.name.size(); }
constexpr size_t kShortest = std::min_element(kTable.begin(), kTable.end(), shorter)->name.size();
constexpr size_t kLongest = std::max_element(kTable.begin(), kTable.end(), shorter)->name.size();

}  // namespace

// The header's extern declarations give these constants external linkage; without them a const
// here would be private to this file.
const size_t kCommandCount = kTable.size();
const size_t kShortestName = kShortest;
const size_t kLongestName = kLongest;

std::span<const Command> command_table() { return kTable; }

std::optional<size_t> find_command(std::string_view name) {
  if (name.size() < kShortest || name.size() > kLongest) return std::nullopt;
  for (size_t i = 0; i < kTable.size(); ++i) {
    if (kTable[i].name.size() == name.size() && kTable[i].name == name) return i;
  }
  return std::nullopt;
}

}  // namespace kiv::app
