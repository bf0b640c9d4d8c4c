// The suffix map: roman suffixes ("der") and the Bangla suffixes they stand
// for ("দের"), as the built-in document suffix.json gives them. The
// suggestion engine joins suffixes to stems by it; the spell checker and the
// spelling fixes accept a known stem before a Bangla suffix.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/src/base/result.h"

namespace kiv::core {

// Roman suffix to Bangla suffix.
using SuffixMap = std::unordered_map<std::string, std::string>;

// A JSON object of strings. A key given twice is an error (the document's
// author meant one of them), as is a value that is not a string.
Result<SuffixMap> read_suffix_map(std::string_view text);

// The Bangla suffixes of a map (its values), each once.
std::unordered_set<std::string> bangla_suffixes(const SuffixMap& map);

}  // namespace kiv::core
