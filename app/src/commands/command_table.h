// The page's 59 command names and how each runs. The names and their
// classes are fixed here, in one table; the bodies are attached by family
// (command_bodies.h).
//
//   immediate  runs inside the dispatch call, on the thread that delivers
//              page calls, and answers before the dispatcher returns;
//   task       runs on a thread of the task runtime's fixed pool;
//   pool task  runs on the runtime's growing pool for blocking work
//              (network, child processes, waits).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace kiv::app {

enum class Runs { kImmediate, kTask, kPoolTask };

struct CommandName {
  std::string_view name;
  Runs runs;
};

inline constexpr size_t kCommandCount = 59;
// The shortest and the longest name ("about", "open_keyboard_settings").
inline constexpr size_t kShortestName = 5;
inline constexpr size_t kLongestName = 22;

std::span<const CommandName, kCommandCount> command_table();

// The name's index in the table: an exact, case-sensitive match. A name
// shorter or longer than every name of the table is unknown without a
// comparison.
std::optional<size_t> find_command(std::string_view name);

}  // namespace kiv::app
