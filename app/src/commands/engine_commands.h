// The commands over the typing engine itself and what the keyboard learned:
// conversions (`phonetic`, `phonetic_many`, `to_bijoy`), candidate lists
// (`suggestions`), the fixed layouts (`layouts`), the remembered picks
// (`learned_count`, `clear_learned`, selections.json) and the learned words
// (`habits`, `clear_habits`, learned.json). All immediate.
//
// The engine is AppState's companion engine: it has no picks and no
// learned words of its own, so the learning commands work on the files
// only; the text service's engines in running applications keep their own
// copies. `to_bijoy` and `layouts` need no AppState.
#pragma once

#include <array>
#include <cstdint>

#include "app/src/commands/command.h"
#include "core/src/base/json_fields.h"

namespace kiv::app {

inline constexpr const char* kPicksFile = "selections.json";
inline constexpr const char* kLearnedFile = "learned.json";

// The answer of `habits`.
struct Habits {
  uint64_t words = 0;      // entries of learned.json's `words`
  uint64_t new_words = 0;  // entries of its `newWords` counted at least twice
};

Reply phonetic(CommandContext& ctx);
Reply phonetic_many(CommandContext& ctx);
// The roman input as received (untrimmed), with the user words, the English
// edits and the settings read afresh on every call.
Reply suggestions(CommandContext& ctx);
Reply to_bijoy(CommandContext& ctx);
Reply layouts(CommandContext& ctx);
// The distinct keys of selections.json; 0 unless it is an object of texts.
Reply learned_count(CommandContext& ctx);
// Replaces selections.json with "{}".
Reply clear_learned(CommandContext& ctx);
Reply habits(CommandContext& ctx);
// Replaces learned.json with empty maps, `seeded` true.
Reply clear_habits(CommandContext& ctx);

// The family's commands: the page's name, how it runs, the body.
inline constexpr std::array kEngineCommands{
    Command{"phonetic", Runs::kImmediate, &phonetic},
    Command{"phonetic_many", Runs::kImmediate, &phonetic_many},
    Command{"suggestions", Runs::kImmediate, &suggestions},
    Command{"to_bijoy", Runs::kImmediate, &to_bijoy},
    Command{"layouts", Runs::kImmediate, &layouts},
    Command{"learned_count", Runs::kImmediate, &learned_count},
    Command{"clear_learned", Runs::kImmediate, &clear_learned},
    Command{"habits", Runs::kImmediate, &habits},
    Command{"clear_habits", Runs::kImmediate, &clear_habits},
};

}  // namespace kiv::app

namespace kiv::core::json {

template <>
struct RecordTable<app::Habits> {
  static constexpr std::string_view kName = "Habits";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<app::Habits>> fields();
};

}  // namespace kiv::core::json
