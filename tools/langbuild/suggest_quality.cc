// How often the engine ranks the word a person means first, or within the
// first three, for the roman spellings of the common words of the language
// data's quality list, with the built-in data and the default settings;
// then how many words of the built-in English list get their first
// spelling first (a banglaFirst word: among the candidates) and how many
// casual spellings of the autocorrect list get their word first and among
// the candidates.
//
// Usage: kiv_suggest_quality [QUALITY_WORDS_TSV [AUTOCORRECT_WORDS_TSV]]
#include <algorithm>
#include <cstdio>
#include <iostream>

#include "core/src/base/file_io.h"
#include "core/src/records/settings.h"
#include "core/src/records/words.h"
#include "core/src/text/lines.h"
#include "core/src/suggest/engine.h"
#include "tools/langbuild/report.h"

namespace {

bool read_whole(const std::string& path, const char* what, std::string& out) {
  kiv::core::Result<std::string> text = kiv::core::read_text_file(kiv::core::path_from_utf8(path));
  if (!text.ok()) {
    std::cerr << "Cannot read the " << what << " " << kiv::core::describe_file_error(text.error()) << ".\n";
    return false;
  }
  out = std::move(text).value();
  return true;
}

bool contains(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : KIV_QUALITY_WORDS;
  const std::string autocorrect_path = argc > 2 ? argv[2] : KIV_AUTOCORRECT_WORDS;
  std::string text, autocorrect_text;
  if (!read_whole(path, "quality list", text) || !read_whole(autocorrect_path, "autocorrect list", autocorrect_text)) {
    return 1;
  }
  auto cases = kiv::data::parse_quality_cases(text);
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

  size_t english = 0, english_right = 0;
  for (const kiv::core::EnglishRow& row : engine->english_rows()) {
    const kiv::core::EnglishWord& w = row.word;
    ++english;
    const std::vector<std::string> got = rank(w.en);
    const bool right = w.bangla_first ? contains(got, w.bn[0]) : !got.empty() && got[0] == w.bn[0];
    if (right) {
      ++english_right;
    } else {
      std::printf("  English miss: %s for %s%s\n", w.en.c_str(), w.bn[0].c_str(), w.bangla_first ? " (banglaFirst)" : "");
    }
  }
  std::printf("%zu English words: the first spelling first (banglaFirst: among the candidates) for %zu\n", english,
              english_right);

  size_t fixes = 0, fixes_first = 0, fixes_among = 0;
  kiv::core::for_each_line(autocorrect_text, [&](std::string_view line) {
    if (line.empty() || line[0] == '#') return;
    const size_t tab = line.find('\t'), last = line.rfind('\t');
    if (tab == std::string_view::npos || last == tab) return;
    const std::string roman(line.substr(0, tab)), word(line.substr(last + 1));
    const std::vector<std::string> got = rank(roman);
    ++fixes;
    if (!got.empty() && got[0] == word) {
      ++fixes_first;
    } else {
      std::printf("  autocorrect %s: %s for %s\n", contains(got, word) ? "not first" : "miss", roman.c_str(),
                  word.c_str());
    }
    if (contains(got, word)) ++fixes_among;
  });
  std::printf("%zu autocorrect spellings: the word first for %zu, among the candidates for %zu\n", fixes,
              fixes_first, fixes_among);
  return 0;
}
