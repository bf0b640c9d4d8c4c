// The engine's built-in documents and language data, embedded into the
// program.
#include "core/src/base/builtin.h"
#include "core/src/base/le_bytes.h"
#include "core/src/langdata/builtin/builtin_data.h"
#include "core/src/phonetic/phonetic_parser.h"
#include "core/src/suggest/engine.h"
#include "core/src/suggest/engine_data.h"
#include "core/src/suggest/english_words.h"

namespace kiv::core {

namespace embedded {
// Only declarations stand here: the two documents' bytes are linked in as spans.
std::span<const std::uint8_t> search_rules_document();
std::span<const std::uint8_t> autocorrect_document();
}  // namespace embedded

// Gathers all of the engine's data in one value. The dictionary is opened during this call, while
// the model is stored as a function and opened only when that function runs. Both go through
// builtin_or_fault, which unwraps the result.
EngineData builtin_engine_data() {
  EngineData data;
  data.phonetic_rules = phonetic_rules_document();
  data.search_rules = as_chars(embedded::search_rules_document());
  data.autocorrect = as_chars(embedded::autocorrect_document());
  data.suffixes = builtin_suffix_document();
  data.english_words = as_chars(embedded::english_words_document());
  data.spelling_fixes = builtin_spelling_fixes_document();
  data.dictionary = builtin_or_fault("dictionary", Dictionary::builtin());
  data.model = []() -> Result<Model> { return builtin_or_fault("language model", Model::builtin()); };
  return data;
}

// Nothing is cached here: a second call gathers the data and creates an engine again, so callers
// that want one engine must share the pointer.
std::shared_ptr<Engine> builtin_engine(std::optional<std::filesystem::path> picks_path) {
  return builtin_or_fault("engine documents",
                          Engine::create(std::move(picks_path), builtin_engine_data()));
}

}  // namespace kiv::core
