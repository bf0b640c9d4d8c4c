/*
 * Supplies the settings records used as starting points and converts settings to and from JSON
 * text. The default values live in the member initialisers of Settings, so default_settings only
 * builds an empty-braced record, and closed_settings changes a few switches on top of it. The
 * table at the end links each member to its JSON name.
 */
#include "core/src/records/settings.h"

namespace kiv::core {

// This is the initial value of excluded_apps, so it also applies when a settings text has no
// excludedApps. Names take several forms, and one program may be listed under more than one, such
// as "keepassxc.exe" and "keepassxc".
std::vector<std::string> default_excluded_apps() {
  return {"com.apple.Passwords", "com.apple.keychainaccess", "com.1password.1password",
          "1password.exe",       "bitwarden.exe",            "keepass.exe",
          "keepassxc.exe",       "keepassxc",                "bitwarden",
          "com.bitwarden.desktop"};
}

Settings default_settings() { return Settings{}; }

// Everything not switched off here keeps its default, for example seven suggestions.
// share_learning needs no line because its default is already false; if that default changed, this
// record would change with it.
Settings closed_settings() {
  Settings settings;
  settings.save_history = false;
  settings.learn_from_typing = false;
  settings.remember_picks = false;
  return settings;
}

Result<Settings> read_settings(std::string_view text) { return json::read_text<Settings>(text); }

// The error detail is dropped here; a caller that needs the reason must use read_settings. On
// failure the result has history, learning and remembered picks on, unlike closed_settings.
Settings read_settings_or_default(std::string_view text) {
  Result<Settings> read = read_settings(text);
  // The local Result is moved from, so the record is handed out without copying its strings and
  // list.
  return read.ok() ? std::move(read).value() : default_settings();
}

std::string write_settings(const Settings& settings, json::Form form) {
  return json::write_text(settings, form);
}

}  // namespace kiv::core

namespace kiv::core::json {

// No row is required, so {} reads as the defaults. A new setting needs both a member in Settings
// and a row here, since reading and writing go through this table. Inserting a row in the middle
// shifts the array positions after it.
std::span<const FieldDef<Settings>> RecordTable<Settings>::fields() {
  static const FieldDef<Settings> k[] = {
      field<&Settings::typing_mode>("typingMode"),
      field<&Settings::max_suggestions>("maxSuggestions"),
      field<&Settings::remember_picks>("rememberPicks"),
      field<&Settings::english_words>("englishWords"),
      field<&Settings::bangla_digits>("banglaDigits"),
      field<&Settings::dari_full_stop>("dariFullStop"),
      field<&Settings::enter_adds_newline>("enterAddsNewline"),
      field<&Settings::save_history>("saveHistory"),
      field<&Settings::history_retention_days>("historyRetentionDays"),
      field<&Settings::excluded_apps>("excludedApps"),
      field<&Settings::font_size>("fontSize"),
      field<&Settings::candidate_theme>("candidateTheme"),
      field<&Settings::candidate_style>("candidateStyle"),
      field<&Settings::crown_color>("crownColor"),
      field<&Settings::app_theme>("appTheme"),
      field<&Settings::keyboard_layout>("keyboardLayout"),
      field<&Settings::fixed_vowel_forming>("fixedVowelForming"),
      field<&Settings::fixed_old_reph>("fixedOldReph"),
      field<&Settings::fixed_chandra_fix>("fixedChandraFix"),
      field<&Settings::fixed_old_kar_order>("fixedOldKarOrder"),
      field<&Settings::fixed_traditional_kar>("fixedTraditionalKar"),
      field<&Settings::spell_ignore_single>("spellIgnoreSingle"),
      field<&Settings::spell_ignore_numbers>("spellIgnoreNumbers"),
      field<&Settings::spell_ignore_assamese>("spellIgnoreAssamese"),
      field<&Settings::spell_ignore_ancient>("spellIgnoreAncient"),
      field<&Settings::rich_suggestions>("richSuggestions"),
      field<&Settings::smart_suggestions>("smartSuggestions"),
      field<&Settings::next_word>("nextWord"),
      field<&Settings::learn_from_typing>("learnFromTyping"),
      field<&Settings::share_learning>("shareLearning"),
      field<&Settings::check_writing>("checkWriting"),
      field<&Settings::check_english>("checkEnglish"),
  };
  return k;
}

}  // namespace kiv::core::json
