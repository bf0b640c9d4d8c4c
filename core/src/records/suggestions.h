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

// The list a candidate window shows, as the session family of the C
// interface hands it out: {"candidates":[...],"phonetic":...,"roman":...,
// "selectedIndex":N}.
struct CandidateList {
  std::vector<std::string> candidates;
  std::string phonetic;
  std::string roman;
  size_t selected_index = 0;

  bool operator==(const CandidateList&) const = default;
};
std::string write_candidate_list(const Suggestions& suggestions);

}  // namespace kiv::core

namespace kiv::core::json {

template <>
struct RecordTable<Suggestions> {
  static constexpr std::string_view kName = "Suggestions";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<Suggestions>> fields();
};

template <>
struct RecordTable<CandidateList> {
  static constexpr std::string_view kName = "CandidateList";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<CandidateList>> fields();
};

}  // namespace kiv::core::json
