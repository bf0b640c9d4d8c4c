#include "app/src/commands/command_table.h"

#include <array>

namespace kiv::app {

namespace {

constexpr Runs I = Runs::kImmediate;
constexpr Runs T = Runs::kTask;
constexpr Runs P = Runs::kPoolTask;

constexpr std::array<CommandName, kCommandCount> kTable = {{
    // start-up and Check my PC
    {"launch_options", I},
    {"pc_check", T},
    {"pc_repair", T},
    {"pc_report", T},
    // settings
    {"get_settings", I},
    {"save_settings", I},
    // personal dictionary and English words
    {"list_words", I},
    {"save_word", I},
    {"delete_word", I},
    {"english_words", I},
    {"english_save", I},
    {"english_meaning", I},
    // engine and learning
    {"suggestions", I},
    {"phonetic", I},
    {"phonetic_many", I},
    {"to_bijoy", I},
    {"layouts", I},
    {"learned_count", I},
    {"clear_learned", I},
    {"habits", I},
    {"clear_habits", I},
    // spelling
    {"spell_check", T},
    {"spell_suggest", T},
    {"spell_words", T},
    {"spell_add", T},
    {"spell_remove", T},
    // history, summary and insights
    {"history", I},
    {"history_count", I},
    {"history_delete", I},
    {"history_delete_all", I},
    {"history_apps", I},
    {"summary", I},
    {"insights", I},
    // clipboard and pictures
    {"read_clipboard", I},
    {"write_clipboard", I},
    {"copy_image", I},
    {"save_png", I},
    {"downloads_dir", I},
    // fonts
    {"fonts_list", T},
    {"font_install", T},
    {"font_remove", T},
    // speech models
    {"dictation_info", P},
    {"dictation_save", I},
    {"dictation_install", P},
    // account, updates and announcements
    {"check_update", P},
    {"restart_to_update", P},
    {"broadcast_poll", P},
    {"broadcast_dismiss", I},
    {"account_profile", I},
    {"account_event", I},
    {"account_refresh", P},
    {"sign_in", I},
    {"sign_out", I},
    // system
    {"about", I},
    {"open_credits", I},
    {"open_keyboard_settings", T},
    {"open_font_settings", I},
    {"open_onscreen_keyboard", I},
    {"keyboard_enabled", T},
}};

}  // namespace

std::span<const CommandName, kCommandCount> command_table() { return kTable; }

std::optional<size_t> find_command(std::string_view name) {
  if (name.size() < kShortestName || name.size() > kLongestName) return std::nullopt;
  for (size_t i = 0; i < kTable.size(); ++i) {
    if (kTable[i].name.size() == name.size() && kTable[i].name == name) return i;
  }
  return std::nullopt;
}

}  // namespace kiv::app
