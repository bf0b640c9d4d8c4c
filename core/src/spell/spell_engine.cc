#include "core/src/spell/spell_engine.h"

#include <utility>

#include "core/src/base/json.h"
#include "core/src/base/utf.h"

namespace kiv::core {

FixedSpellEngine::FixedSpellEngine(Dictionary dictionary, SuffixMap suffixes,
                                   const std::vector<SpellingFix>& fixes)
    : dictionary_(std::move(dictionary)), suffixes_(std::move(suffixes)) {
  for (const auto& [roman, bangla] : suffixes_) bangla_suffixes_.insert(bangla);
  for (const SpellingFix& fix : fixes) fixes_[fix.wrong] = fix.right;
}

bool FixedSpellEngine::in_table(std::string_view word) const {
  size_t pos = 0;
  const auto table = bangla_letter_roman(decode_utf8(word, pos));
  if (!table) return false;
  const TableRange range = dictionary_.table(*table);
  for (std::uint32_t i = range.first; i < range.first + range.count; ++i) {
    if (dictionary_.word(i) == word) return true;
  }
  return false;
}

std::optional<std::string> FixedSpellEngine::fix_spelling(std::string_view word) const {
  if (fixes_.empty()) return std::nullopt;
  if (const auto it = fixes_.find(std::string(word)); it != fixes_.end()) return it->second;
  std::vector<size_t> starts;  // byte offset of each character
  for (size_t pos = 0; pos < word.size();) {
    starts.push_back(pos);
    decode_utf8(word, pos);
  }
  const size_t n = starts.size();
  for (size_t k = n - 1; n >= 3 && k >= 2; --k) {
    const auto fix = fixes_.find(std::string(word.substr(0, starts[k])));
    if (fix == fixes_.end()) continue;
    const std::string_view rest = word.substr(starts[k]);
    if (rest.starts_with("\u09DF") || rest.starts_with("\u09AF\u09BC")) continue;
    std::string candidate = fix->second + std::string(rest);
    if (bangla_suffixes_.contains(rest)) return candidate;
    if (n - k >= 2 && in_table(candidate)) return candidate;
  }
  return std::nullopt;
}

Result<SuffixMap> read_suffix_map(std::string_view text) {
  auto doc = json::parse(text);
  if (!doc) return Error::invalid("the suffix map: " + doc.error().detail);
  if (!doc->is_object()) return Error::invalid("the suffix map is not a JSON object");
  SuffixMap map;
  for (const auto& [roman, bangla] : doc->members) {
    if (!bangla.is_string()) return Error::invalid("the suffix \"" + roman + "\" is not a string");
    if (!map.emplace(roman, bangla.string).second) {
      return Error::invalid("the suffix map gives \"" + roman + "\" twice");
    }
  }
  return map;
}

}  // namespace kiv::core
