// The built-in documents and language data an engine is built from. The text
// service and the tools build engines from builtin_engine_data(); tests hand
// in small fixtures of the same forms.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "core/src/base/result.h"
#include "core/src/langdata/dictionary.h"
#include "core/src/langdata/model.h"

namespace kiv::core {

struct EngineData {
  std::string_view phonetic_rules;  // rule file, read in normal mode
  std::string_view search_rules;    // rule file, read in pattern mode
  std::string_view autocorrect;     // JSON object: prepared roman word -> roman text
  std::string_view suffixes;        // JSON object: roman suffix -> Bangla suffix
  std::string_view english_words;   // JSON array of English words with Bangla spellings
  std::string_view spelling_fixes;  // tab-separated pairs of wrong and right spellings
  Dictionary dictionary;
  // Gives the language model an engine starts with, or none.
  std::function<Result<Model>()> model;
};

// The data built into the program. A built-in blob that does not view ends
// the process (builtin_fault).
EngineData builtin_engine_data();

class Engine;
// An engine over the built-in data with the picks file at `picks_path` (see
// Engine::create); a built-in document that does not parse ends the process.
std::shared_ptr<Engine> builtin_engine(std::optional<std::filesystem::path> picks_path = {});

}  // namespace kiv::core
