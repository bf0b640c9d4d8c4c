// The dictation settings: the record `Config` kept in config.json of the
// dictation home, its JSON form, its checks and the table of speech model
// files. Pure values; any thread may use them.
//
// The text service reads the settings before every dictation to find the
// model file; the companion program checks them with `validate_config` and
// writes them (config_file.h). The worker program reads the same file
// itself, so the form written here binds it too.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/json_fields.h"

namespace kiv::dictation {

struct Config {
  std::string model = "auto";  // "auto", "small", "turbo", "large", "large-full"
  std::string mode = "mixed";  // "mixed", "bangla", "english", "roman"
  bool cleanup = false;        // run the grammar clean-up on the transcript
  std::string cleanup_model;   // path of the imported clean-up model; empty when none
  std::vector<std::string> vocabulary;               // names and phrases for the recogniser
  std::map<std::string, std::string> roman_words;    // Bangla word -> preferred roman spelling
  bool gpu = true;             // the worker may use the graphics processor

  bool operator==(const Config&) const = default;
};

inline constexpr std::array<std::string_view, 5> kModels = {"auto", "small", "turbo", "large",
                                                            "large-full"};
inline constexpr std::array<std::string_view, 4> kModes = {"mixed", "bangla", "english", "roman"};

inline constexpr size_t kMaxVocabularyEntries = 256;
inline constexpr size_t kMaxVocabularyChars = 100;  // Unicode code points
inline constexpr size_t kMaxRomanWords = 4096;
inline constexpr size_t kMaxRomanWordBytes = 300;   // bytes of UTF-8, key and value alike

inline constexpr std::string_view kUnsupportedModel = "Choose a supported speech model";
inline constexpr std::string_view kUnsupportedMode = "Choose a supported output mode";
inline constexpr std::string_view kVocabularyTooLarge =
    "Use at most 256 vocabulary entries of 100 characters each";
inline constexpr std::string_view kRomanWordsTooLarge = "Roman spelling preferences are too large";

Config default_config();

// None when every rule holds, else the message of the first rule broken, in
// the order model, mode, vocabulary, romanWords.
std::optional<std::string_view> validate_config(const Config& config);

// Reads the JSON text of config.json: an object (members left out take
// their defaults, unknown members are skipped, a member given twice is an
// error) or an array of up to seven values in declaration order. Errors are
// the JSON reader's, with line and column.
core::Result<Config> read_config(std::string_view text);
// The same rules over a value already parsed (a page's argument).
core::Result<Config> read_config(const core::json::Value& value);

// config.json as written: the seven members in declaration order, two-space
// indent, no final line feed.
std::string write_config(const Config& config);

// Speech model files, in the order "auto" tries them (smallest first).
struct ModelFile {
  std::string_view model;
  std::string_view file;
};
inline constexpr std::array<ModelFile, 4> kModelFiles = {{
    {"small", "ggml-small-q5_1.bin"},
    {"turbo", "ggml-large-v3-turbo-q5_0.bin"},
    {"large", "ggml-large-v3-q5_0.bin"},
    {"large-full", "ggml-large-v3.bin"},
}};

// Whether a path's attributes can be read; injected so that decisions over
// the model folder stay testable without files.
using PathExists = std::function<bool(const std::filesystem::path&)>;
bool path_exists(const std::filesystem::path& path);

// The model file for `config.model` in `models_folder`: the named model's
// file when it exists; for "auto" (and any value that is not a model name)
// the first file of kModelFiles that exists. None when that file is missing.
std::optional<std::filesystem::path> choose_model_file(const Config& config,
                                                       const std::filesystem::path& models_folder,
                                                       const PathExists& exists = path_exists);

}  // namespace kiv::dictation

namespace kiv::core::json {

template <>
struct RecordTable<dictation::Config> {
  static constexpr std::string_view kName = "Config";
  static constexpr bool kStrictArray = false;  // short arrays: trailing defaults
  static std::span<const FieldDef<dictation::Config>> fields();
};

}  // namespace kiv::core::json
