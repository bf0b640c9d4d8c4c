/*
 * Reads the quality list, ranks the word of each case and prints the resulting figures.
 * parse_quality_cases turns the list into cases, measure_quality asks a Ranker for the suggestions
 * to each, and print_report writes the totals beside the model's table sizes. The ranker is a
 * plain function, so the measuring does not depend on where the suggestions come from.
 */
#include "tools/langbuild/report.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "core/src/base/utf.h"
#include "core/src/text/lines.h"

namespace kiv::data {

using kiv::core::Error;
using kiv::core::Result;

Result<std::vector<QualityCase>> parse_quality_cases(std::string_view text) {
  std::vector<QualityCase> cases;
  std::optional<Error> error;  // the first bad line; the lines after it are not read
  int number = 0;
  // The callback has no way to end the walk, so after an error it returns at once for the
  // remaining lines. Skipped lines are still counted before that, which keeps the reported number
  // equal to the line in the file.
  kiv::core::for_each_line(text, [&](std::string_view line) {
    ++number;
    if (error || line.empty() || line[0] == '#') return;
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab == 0 || tab + 1 == line.size()) {
      error = Error::invalid("line " + std::to_string(number) + ": expected a Bangla word, a tab and its roman spellings");
      return;
    }
    const std::string word(line.substr(0, tab));
    std::string_view romans = line.substr(tab + 1);
    while (!romans.empty()) {
      // Without a further comma the rest of the line is the last spelling. A comma at the very end
      // adds nothing, but two in a row give an empty spelling and an error.
      const std::size_t comma = std::min(romans.find(','), romans.size());
      const std::string roman(kiv::core::trim(romans.substr(0, comma)));
      romans.remove_prefix(std::min(comma + 1, romans.size()));
      if (roman.empty() || !std::all_of(roman.begin(), roman.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
        error = Error::invalid("line " + std::to_string(number) + ": the roman spelling \"" + roman +
                      "\" may hold only the letters a to z");
        return;
      }
      cases.push_back({word, roman});
    }
  });
  if (error) return *std::move(error);
  return cases;
}

// The returned function holds a reference to the model, so the model must outlive it.
Ranker roman_row_ranker(const kiv::core::Model& model) {
  return [&model](const std::string& roman) {
    std::vector<std::string> words;
    for (const kiv::core::RomanCandidate c : model.roman_candidates(roman)) {
      std::string w(model.word(c.word));
      // A word that comes up again keeps its first and better place, so ranks count different
      // words.
      if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(std::move(w));
    }
    return words;
  };
}

Quality measure_quality(const std::vector<QualityCase>& cases, const Ranker& rank) {
  Quality q;
  for (const QualityCase& c : cases) {
    const std::vector<std::string> words = rank(c.roman);
    // A word that is not found gives an index equal to the size of the list, which may itself be
    // below 3; hence the separate found flag.
    const std::size_t at = std::size_t(std::find(words.begin(), words.end(), c.word) - words.begin());
    const bool found = at < words.size();
    ++q.cases;
    if (found && at == 0) ++q.first;
    // A first place counts here too, so top3 is never below first, and top3 plus the misses make
    // up all cases.
    if (found && at < 3) {
      ++q.top3;
    } else {
      q.misses.push_back(c);
    }
  }
  return q;
}

void print_report(const kiv::core::Model& model, const Quality& quality, std::ostream& out) {
  const kiv::core::ModelCounts& n = model.counts();
  out << "vocabulary\t" << n.words << "\n"
      << "bigram_entries\t" << n.bigram_entries << "\n"
      << "trigram_contexts\t" << n.trigram_contexts << "\n"
      << "trigram_entries\t" << n.trigram_entries << "\n"
      << "roman_keys\t" << n.roman_keys << "\n"
      << "roman_entries\t" << n.roman_entries << "\n"
      << "model_bytes\t" << model.bytes().size() << "\n";
  auto percent = [&](std::size_t k) {
    char buf[16];
    // An empty list would divide by zero, so it prints 0.0%. Two of four cases print 50.0%.
    std::snprintf(buf, sizeof buf, "%.1f%%", quality.cases ? 100.0 * double(k) / double(quality.cases) : 0.0);
    return std::string(buf);
  };
  out << "quality_cases\t" << quality.cases << "\n"
      << "quality_first\t" << quality.first << "\t" << percent(quality.first) << "\n"
      << "quality_top3\t" << quality.top3 << "\t" << percent(quality.top3) << "\n";
  for (const QualityCase& m : quality.misses) out << "miss\t" << m.roman << "\t" << m.word << "\n";
}

}  // namespace kiv::data
