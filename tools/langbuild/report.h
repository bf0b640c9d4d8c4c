// The figures of built language data: the sizes of its tables and how
// often the word a person means ranks first, or within the first three,
// for the roman spellings of a list of common words.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/result.h"
#include "core/src/langdata/model.h"

namespace kiv::data {

// One line of the quality list: a Bangla word and a roman spelling of it.
struct QualityCase {
  std::string word;
  std::string roman;
};

// Reads "word<TAB>roman,roman,..." lines ('#' comments and blank lines
// skipped); each roman spelling is one case.
kiv::core::Result<std::vector<QualityCase>> parse_quality_cases(std::string_view text);

// The suggestions for a roman input, best first. The model's own ranking is
// the order of its roman-key rows; a suggestion engine can stand in.
using Ranker = std::function<std::vector<std::string>(const std::string& roman)>;
Ranker roman_row_ranker(const kiv::core::Model& model);

struct Quality {
  std::size_t cases = 0, first = 0, top3 = 0;
  std::vector<QualityCase> misses;  // not within the first three
};
Quality measure_quality(const std::vector<QualityCase>& cases, const Ranker& rank);

// Prints the model's table sizes and the quality figures.
void print_report(const kiv::core::Model& model, const Quality& quality, std::ostream& out);

}  // namespace kiv::data
