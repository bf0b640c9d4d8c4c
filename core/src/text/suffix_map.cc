/*
 * Suffix JSON is read into a hash map, stopping at the first bad entry with an error that names
 * its key, and the map's values can then be gathered into a set for lookups.
 */
#include "core/src/text/suffix_map.h"

#include "core/src/base/json.h"

namespace kiv::core {

Result<SuffixMap> read_suffix_map(std::string_view text) {
  auto doc = json::parse(text);
  if (!doc) return doc.error().within("the suffix map");
  if (!doc->is_object()) return Error::invalid("the suffix map is not a JSON object");
  SuffixMap map;
  map.reserve(doc->members.size());
  for (const auto& [roman, bangla] : doc->members) {
    if (!bangla.is_string()) return Error::invalid("the suffix \"" + roman + "\" is not a string");
    // emplace leaves an existing entry alone and reports false, which is how a repeated key is
    // noticed.
    if (!map.emplace(roman, bangla.string).second) {
      return Error::invalid("the suffix map gives \"" + roman + "\" twice");
    }
  }
  return map;
}

std::unordered_set<std::string> bangla_suffixes(const SuffixMap& map) {
  std::unordered_set<std::string> out;
  // Two roman suffixes may share one Bangla suffix, so the set can be smaller than the map.
  for (const auto& [roman, bangla] : map) out.insert(bangla);
  return out;
}

}  // namespace kiv::core
