// The Dictionary page's commands: the personal dictionary's words
// (`list_words`, `save_word`, `delete_word`, user-dictionary.json) and the
// user's edits of the English word list (`english_words`, `english_save`,
// `english_meaning`, english-words.json). All immediate.
//
// Both files are user files: every call reads afresh, and a change reads,
// changes and replaces the file (through a temporary sibling) under the
// data folder's lock, so that several companion programs changing a list
// at once keep every change; it then mirrors it into the shared key for
// sandboxed applications. A file that exists but does not parse reads
// as an empty list and is set aside before a save replaces it; one that
// cannot be read is never replaced (the save answers why). The text
// service reads both files and notices a change by itself.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/commands/command.h"
#include "core/src/platform/user_file.h"
#include "core/src/records/words.h"

namespace kiv::app {

inline constexpr const char* kUserWordsFile = "user-dictionary.json";
inline constexpr const char* kEnglishWordsFile = "english-words.json";

// The lists of the data folder; Missing, Damaged and Unreadable files give
// an empty list.
core::Loaded<std::vector<core::UserWord>> load_user_words(const AppState& state);
core::Loaded<std::vector<core::EnglishWord>> load_english_words(const AppState& state);

// Replaces a mirrored user file of the data folder with `content`, by the
// rules for the state it was found in, then mirrors it. The error's detail
// is the page's text: the system's message and code, or why an unreadable
// file was left alone.
core::Status save_mirrored_file(const AppState& state, std::string_view name, core::FileState found,
                                std::string_view content);

// A new entry's id: the 128-bit number of nanoseconds since 1970 (0 before)
// with the process id in its top 32 bits, as 32 upper-case hex digits.
std::string new_word_id(uint32_t process_id, std::chrono::system_clock::time_point now);

Reply list_words(CommandContext& ctx);
// Trims `roman` and `text`, then replaces the entry of the same non-empty
// id where it stands, or appends the word (under a new id when it has none).
Reply save_word(CommandContext& ctx);
// Removes every entry of that id (an empty id: every entry without one).
Reply delete_word(CommandContext& ctx);
Reply english_words(CommandContext& ctx);
Reply english_save(CommandContext& ctx);
Reply english_meaning(CommandContext& ctx);

// The family's commands: the page's name, how it runs, the body.
inline constexpr std::array kWordCommands{
    Command{"list_words", Runs::kImmediate, &list_words},
    Command{"save_word", Runs::kImmediate, &save_word},
    Command{"delete_word", Runs::kImmediate, &delete_word},
    Command{"english_words", Runs::kImmediate, &english_words},
    Command{"english_save", Runs::kImmediate, &english_save},
    Command{"english_meaning", Runs::kImmediate, &english_meaning},
};

}  // namespace kiv::app
