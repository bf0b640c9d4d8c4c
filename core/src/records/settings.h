// The user's settings record (settings.json): 32 values, all optional when
// read. The companion program writes the file whole; the engine only reads
// it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/json_fields.h"

namespace kiv::core {

enum class TypingMode { Dictionary, PhoneticFirst, PhoneticOnly };

std::vector<std::string> default_excluded_apps();

struct Settings {
  TypingMode typing_mode = TypingMode::Dictionary;
  uint64_t max_suggestions = 7;
  bool remember_picks = true;
  bool english_words = true;
  bool bangla_digits = true;
  bool dari_full_stop = true;
  bool enter_adds_newline = false;
  bool save_history = true;
  uint32_t history_retention_days = 0;
  std::vector<std::string> excluded_apps = default_excluded_apps();
  double font_size = 18.0;
  std::string candidate_theme = "system";
  std::string candidate_style = "guided";
  std::string crown_color = "navy";
  std::string app_theme = "light";
  std::string keyboard_layout = "phonetic";
  bool fixed_vowel_forming = true;
  bool fixed_old_reph = true;
  bool fixed_chandra_fix = true;
  bool fixed_old_kar_order = false;
  bool fixed_traditional_kar = false;
  bool spell_ignore_single = true;
  bool spell_ignore_numbers = true;
  bool spell_ignore_assamese = true;
  bool spell_ignore_ancient = true;
  bool rich_suggestions = true;
  bool smart_suggestions = true;
  bool next_word = true;
  bool learn_from_typing = true;
  bool share_learning = false;
  bool check_writing = true;
  bool check_english = true;

  bool operator==(const Settings&) const = default;
};

Settings default_settings();
// What stands in for a settings.json that exists but does not read, until it
// reads again: the defaults with history, learning and remembered picks off
// (the default excluded applications stay). A privacy switch fails closed: a
// byte-order mark or one misspelt value must not turn them back on.
Settings closed_settings();
// The whole text of settings.json; any error rejects the whole text.
Result<Settings> read_settings(std::string_view text);
// The text's settings, or the default record when it does not read. The
// engine's context fails closed instead (Context::reload).
Settings read_settings_or_default(std::string_view text);
std::string write_settings(const Settings& settings, json::Form form);

}  // namespace kiv::core

namespace kiv::core::json {

template <>
struct EnumNames<TypingMode> {
  static constexpr std::array<std::string_view, 3> kNames = {"dictionary", "phoneticFirst",
                                                             "phoneticOnly"};
};

template <>
struct RecordTable<Settings> {
  static constexpr std::string_view kName = "Settings";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<Settings>> fields();
};

}  // namespace kiv::core::json
