/*
 * Gives access by name to the language data embedded in the program and builds the built-in Model
 * and Dictionary from it. Model::builtin and Dictionary::builtin fetch their blobs through
 * builtin_data, so the names there and in the builders must stay the same.
 */
#include "core/src/langdata/builtin/builtin_data.h"

#include "core/src/base/le_bytes.h"
#include "core/src/langdata/dictionary.h"
#include "core/src/langdata/fuzzy_index.h"
#include "core/src/langdata/model.h"

namespace kiv::core {

namespace embedded {
std::span<const std::uint8_t> langdata_kivlm1();
std::span<const std::uint8_t> langdata_kivwidx2();
std::span<const std::uint8_t> langdata_kivdict2();
std::span<const std::uint8_t> langdata_kivfuz2();
std::span<const std::uint8_t> suffix_document();
std::span<const std::uint8_t> spelling_fixes_document();
}  // namespace embedded

std::span<const std::uint8_t> builtin_data(std::string_view name) {
  if (name == "KIVLM1") return embedded::langdata_kivlm1();
  if (name == "KIVWIDX2") return embedded::langdata_kivwidx2();
  if (name == "KIVDICT2") return embedded::langdata_kivdict2();
  if (name == "KIVFUZ2") return embedded::langdata_kivfuz2();
  // An unknown name is not an error here; callers see an empty span.
  return {};
}

std::string_view builtin_suffix_document() { return as_chars(embedded::suffix_document()); }

std::string_view builtin_spelling_fixes_document() {
  return as_chars(embedded::spelling_fixes_document());
}

Result<Model> Model::builtin() {
  // The model, its word index and its fuzzy index are passed in this order.
  return model_with_indexes(builtin_data("KIVLM1"), builtin_data("KIVWIDX2"),
                            builtin_data("KIVFUZ2"));
}

// Dictionary::view keeps pointers into the blob, which works because the embedded bytes live as
// long as the process.
Result<Dictionary> Dictionary::builtin() { return Dictionary::view(builtin_data("KIVDICT2")); }

}  // namespace kiv::core
