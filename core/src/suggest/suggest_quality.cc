// How often the engine ranks the word a person means first, or within the
// first three, for the roman spellings of the common words of the language
// data's quality list, with the built-in data and the default settings.
//
// Usage: kiv_suggest_quality [QUALITY_WORDS_TSV]
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "core/src/records/settings.h"
#include "core/src/suggest/engine.h"
#include "tools/langbuild/report.h"

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : KIV_QUALITY_WORDS;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "Cannot read the quality list " << path << ".\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto cases = kiv::data::parse_quality_cases(text.str());
  if (!cases.ok()) {
    std::cerr << "The quality list " << path << " does not read: " << cases.error().detail << "\n";
    return 1;
  }
  const std::shared_ptr<kiv::core::Engine> engine = kiv::core::builtin_engine();
  // The default settings with the composer's nine suggestions.
  kiv::core::SuggestOptions options = kiv::core::suggest_options(kiv::core::default_settings());
  options.max_suggestions = 9;
  const kiv::data::Ranker rank = [&](const std::string& roman) {
    return engine->suggestions(roman, options, {"<s>"}).candidates;
  };
  const kiv::data::Quality q = kiv::data::measure_quality(*cases, rank);
  std::printf("%zu spellings: first %.1f%%, within the first three %.1f%%\n", q.cases,
              100.0 * double(q.first) / double(q.cases), 100.0 * double(q.top3) / double(q.cases));
  for (const auto& miss : q.misses) std::printf("  miss: %s for %s\n", miss.roman.c_str(), miss.word.c_str());
  return 0;
}
