// The built-in language data: the four blobs built from the inputs named by
// the KIV_LANGDATA_INPUTS build setting, and the two documents that the
// suggestion engine and the spell checker both read (the suffix map and the
// spelling fixes), each embedded into this library once. Model::builtin()
// and Dictionary::builtin() are defined here too.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kiv::core {

// The blob of that name ("KIVLM1", "KIVWIDX2", "KIVDICT2" or "KIVFUZ2"),
// or an empty span for any other name. The bytes live as long as the
// process.
std::span<const std::uint8_t> builtin_data(std::string_view name);

// core/data/rules/suffix.json (read_suffix_map).
std::string_view builtin_suffix_document();
// core/data/english/spelling-fixes.tsv (parse_spelling_fixes).
std::string_view builtin_spelling_fixes_document();

}  // namespace kiv::core
