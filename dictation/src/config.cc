/*
 * Checks, reads and writes the settings record and picks a model file for it. JSON passes through
 * the field table at the end in both directions, so names and order are stated once. Reading
 * applies no limits: a record with an unknown model reads without error, and `validate_config` has
 * to be called to catch it. Only `path_exists` asks the file system anything.
 */
#include "dictation/src/config.h"

#include <algorithm>
#include <system_error>

#include "core/src/base/utf.h"

namespace kiv::dictation {

namespace fs = std::filesystem;

namespace {

bool has_line_break(std::string_view text) {
  return text.find_first_of("\n\r") != std::string_view::npos;
}

bool is_one_of(std::string_view value, std::span<const std::string_view> names) {
  return std::find(names.begin(), names.end(), value) != names.end();
}

// Counts code points, not bytes: 100 Bangla letters (300 bytes) fit, 101 do not. An empty entry
// passes.
bool vocabulary_fits(const std::vector<std::string>& vocabulary) {
  if (vocabulary.size() > kMaxVocabularyEntries) return false;
  for (const std::string& entry : vocabulary) {
    if (core::scalar_count(entry) > kMaxVocabularyChars) return false;
    if (has_line_break(entry)) return false;
  }
  return true;
}

bool roman_words_fit(const std::map<std::string, std::string>& words) {
  if (words.size() > kMaxRomanWords) return false;
  for (const auto& [word, roman] : words) {
    if (word.size() > kMaxRomanWordBytes || roman.size() > kMaxRomanWordBytes) return false;
    if (has_line_break(word) || has_line_break(roman)) return false;
  }
  return true;
}

}  // namespace

Config default_config() { return Config{}; }

std::optional<std::string_view> validate_config(const Config& config) {
  // Names match byte for byte, so "Small" is refused.
  if (!is_one_of(config.model, kModels)) return kUnsupportedModel;
  if (!is_one_of(config.mode, kModes)) return kUnsupportedMode;
  if (!vocabulary_fits(config.vocabulary)) return kVocabularyTooLarge;
  if (!roman_words_fit(config.roman_words)) return kRomanWordsTooLarge;
  return std::nullopt;
}

core::Result<Config> read_config(std::string_view text) {
  return core::json::read_text<Config>(text);
}

core::Result<Config> read_config(const core::json::Value& value) {
  Config config;
  if (core::Status st = core::json::read_record(value, config, 0); !st) return st.error();
  return config;
}

std::string write_config(const Config& config) {
  return core::json::write_text(config, core::json::Form::Pretty);
}

bool path_exists(const fs::path& path) {
  // The error code keeps `status` from throwing; a missing path then gives false. A folder counts
  // as existing too.
  std::error_code ec;
  return fs::exists(fs::status(path, ec));
}

std::optional<fs::path> choose_model_file(const Config& config, const fs::path& models_folder,
                                          const PathExists& exists) {
  const auto named = std::find_if(kModelFiles.begin(), kModelFiles.end(),
                                  [&](const ModelFile& m) { return m.model == config.model; });
  if (named != kModelFiles.end()) {
    fs::path file = models_folder / named->file;
    if (exists(file)) return file;
    // A named model never falls back to another: with only the small file present, "large" gives
    // none.
    return std::nullopt;
  }
  for (const ModelFile& m : kModelFiles) {
    fs::path file = models_folder / m.file;
    if (exists(file)) return file;
  }
  return std::nullopt;
}

}  // namespace kiv::dictation

namespace kiv::core::json {

std::span<const FieldDef<dictation::Config>> RecordTable<dictation::Config>::fields() {
  using dictation::Config;
  // Moving a line changes what array-form text means: `["small", "roman", true]` fills the first
  // three. Static, because the returned span only points at the array.
  static const FieldDef<Config> k[] = {
      field<&Config::model>("model"),
      field<&Config::mode>("mode"),
      field<&Config::cleanup>("cleanup"),
      field<&Config::cleanup_model>("cleanupModel"),
      field<&Config::vocabulary>("vocabulary"),
      field<&Config::roman_words>("romanWords"),
      field<&Config::gpu>("gpu"),
  };
  return k;
}

}  // namespace kiv::core::json
