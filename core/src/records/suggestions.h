// The candidate set made for one roman input: the Bangla candidates in the
// order offered, the one selected at first and the plain phonetic
// conversion. It crosses the C interface as compact JSON both ways.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/json_fields.h"

namespace kiv::core {

struct Suggestions {
  std::string roman;
  std::vector<std::string> candidates;
  // Not tied to the length of `candidates`: its users bound it themselves.
  // The all-ones value stands for no selection.
  size_t selected_index = 0;
  std::string phonetic;
  std::vector<size_t> not_standard;  // indexes of candidates drawn struck

  bool operator==(const Suggestions&) const = default;
};

// The four first keys are required; `notStandard` is written only when not
// empty.
Result<Suggestions> read_suggestions(std::string_view text);
std::string write_suggestions(const Suggestions& suggestions);
// The compact form as a new C string for a caller of the C interface.
char* suggestions_json(const Suggestions& suggestions);

}  // namespace kiv::core

namespace kiv::core::json {

template <>
struct RecordTable<Suggestions> {
  static constexpr std::string_view kName = "Suggestions";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<Suggestions>> fields();
};

}  // namespace kiv::core::json
