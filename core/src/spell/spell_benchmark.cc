// Speed of the spell checker against hunspell (bn_BD) on the same text.
//
//   kiv_spell_benchmark [TEXT_FILE]
//
// Without a file it makes a text of at least 1 MB from the Bangla corpus
// that the language data is built from (corpus.txt beside the language
// data inputs, KIV_BENCH_CORPUS), with a known share of its words
// misspelt. It checks the text, then runs `hunspell -l -d bn_BD` on
// it, and prints both throughputs and their ratio; then it times the
// suggestions for the misspelt words against `hunspell -a`. When the
// built-in dictionary is only the small test data set, the checker uses a
// dictionary of the corpus's own words instead (the output says which).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/src/base/file_io.h"
#include "core/src/base/utf.h"
#include "core/src/spell/spell_builtin.h"
#include "core/src/spell/spell_checker.h"
#include "core/src/testing/fixture_data.h"
#include "core/src/text/lines.h"

namespace fs = std::filesystem;
using namespace kiv::core;

namespace {

constexpr size_t kTextBytes = 1 << 20;
constexpr double kMisspeltShare = 0.05;
constexpr size_t kSuggestWords = 200;
constexpr size_t kRealDictionaryWords = 159406;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool has_bangla(std::string_view s) {
  for (size_t pos = 0; pos < s.size();) {
    const char32_t c = decode_utf8(s, pos);
    if (c >= 0x0985 && c <= 0x09DF) return true;
  }
  return false;
}

// The corpus's lines that hold Bangla, each once.
std::vector<std::string> corpus_sentences(const fs::path& path) {
  const Result<std::string> text = read_text_file(path);
  if (!text.ok()) return {};
  std::set<std::string> lines;
  for_each_line(*text, [&](std::string_view line) {
    if (has_bangla(line)) lines.emplace(line);
  });
  return {lines.begin(), lines.end()};
}

// Misspells a word by one change a typist makes: a long vowel sign for a
// short one or back, or a dropped letter.
std::string misspell(const std::string& word, std::mt19937& rng) {
  std::u32string w = utf8_to_utf32(word);
  for (char32_t& c : w) {
    if (c == U'ি') { c = U'ী'; return utf32_to_utf8(w); }
    if (c == U'ী') { c = U'ি'; return utf32_to_utf8(w); }
    if (c == U'ু') { c = U'ূ'; return utf32_to_utf8(w); }
  }
  if (w.size() > 2) w.erase(1 + rng() % (w.size() - 1), 1);
  else w += U'ী';
  return utf32_to_utf8(w);
}

struct Text {
  std::string text;
  size_t words = 0;
  size_t misspelt = 0;
};

Text make_text(const std::vector<std::string>& sentences) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> share(0.0, 1.0);
  Text t;
  while (t.text.size() < kTextBytes) {
    for (const std::string& s : sentences) {
      size_t pos = 0;
      while (pos < s.size()) {
        size_t end = s.find(' ', pos);
        if (end == std::string::npos) end = s.size();
        std::string word = s.substr(pos, end - pos);
        if (has_bangla(word)) {
          ++t.words;
          if (share(rng) < kMisspeltShare) {
            word = misspell(word, rng);
            ++t.misspelt;
          }
        }
        t.text += word;
        t.text += end < s.size() ? " " : "\n";
        pos = end + 1;
      }
    }
  }
  return t;
}

double run_timed(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  const int rc = std::system(command.c_str());
  const double s = seconds_since(start);
  if (rc != 0) {
    std::cerr << "\"" << command << "\" failed (" << rc << ")\n";
    std::exit(1);
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> sentences;
  Text text;
  if (argc > 1) {
    const Result<std::string> file = read_text_file(argv[1]);
    if (!file.ok()) {
      std::cerr << "Could not read " << describe_file_error(file.error()) << ".\n";
      return 1;
    }
    text.text = *file;
    sentences.push_back(*file);
  } else {
    sentences = corpus_sentences(KIV_BENCH_CORPUS);
    if (sentences.empty()) {
      std::cerr << "No Bangla corpus in " << KIV_BENCH_CORPUS << " (build the language data); give a text file.\n";
      return 1;
    }
    text = make_text(sentences);
  }

  // The dictionary: the built-in one, or the corpus's own words.
  auto builtin = Dictionary::builtin();
  std::shared_ptr<const SpellEngine> engine;
  std::vector<std::uint8_t> corpus_blob;
  std::string source;
  if (builtin && builtin->word_count() >= 10000) {
    engine = builtin_spell_engine();
    source = "the built-in dictionary";
  } else {
    std::set<std::string> words;
    for (const std::string& s : sentences) {
      for (const SpellIssue& token : spell_tokenize(s)) {
        const std::string w = normalize_nukta(token.word);
        if (!dictionary_table_for(w).empty()) words.insert(w);
      }
    }
    // Grown to the size of the real dictionary with suffixed forms of the
    // corpus words, so that the suggestion scans cost what they would.
    std::vector<std::string> grown(words.begin(), words.end());
    std::set<std::string> seen = words;
    const auto suffix_source = builtin_spell_engine_with(Dictionary());
    std::vector<std::string> suffixes;
    for (const auto& [roman, bangla] : suffix_source->suffix_map()) suffixes.push_back(bangla);
    std::sort(suffixes.begin(), suffixes.end());
    for (size_t i = 0; grown.size() < kRealDictionaryWords && i < suffixes.size(); ++i) {
      for (const std::string& w : words) {
        if (grown.size() == kRealDictionaryWords) break;
        const std::string form = w + suffixes[i];
        if (!dictionary_table_for(form).empty() && seen.insert(form).second) grown.push_back(form);
      }
    }
    auto model = kiv::core::testing::fixture::model();
    auto blob = write_dictionary(grown, *model);
    if (!model || !blob) {
      std::cerr << "The corpus dictionary could not be built: "
                << (model ? blob.error().detail : model.error().detail) << "\n";
      return 1;
    }
    corpus_blob = std::move(*blob);
    engine = builtin_spell_engine_with(*Dictionary::view(corpus_blob));
    source = "the corpus's own words and suffixed forms of them";
  }
  const auto build_start = std::chrono::steady_clock::now();
  const auto checker = SpellChecker::build(engine);
  const double build_s = seconds_since(build_start);

  const fs::path dir = fs::temp_directory_path() / ("kiv-spell-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path text_path = dir / "text.txt";
  std::ofstream(text_path, std::ios::binary) << text.text;

  std::vector<SpellIssue> issues;
  double check_s = 1e9;
  for (int round = 0; round < 3; ++round) {
    const auto start = std::chrono::steady_clock::now();
    issues = checker->check(text.text, SpellOptions{});
    check_s = std::min(check_s, seconds_since(start));
  }
  const double hunspell_check_s =
      run_timed("hunspell -l -d bn_BD < '" + text_path.string() + "' > '" + (dir / "l.txt").string() + "'");
  const double mb = double(text.text.size()) / 1e6;

  std::printf("Dictionary: %s, %u words (checker built in %.3f s)\n", source.c_str(),
              engine->dictionary().word_count(), build_s);
  std::printf("Text: %.2f MB, %zu Bangla words, %zu misspelt on purpose (%.1f%%); the checker reports %zu\n",
              mb, text.words, text.misspelt, text.words ? 100.0 * text.misspelt / text.words : 0.0,
              issues.size());
  std::printf("Check:    kiv %.3f s (%.1f MB/s)   hunspell -l %.3f s (%.1f MB/s)   kiv is %.1fx hunspell\n",
              check_s, mb / check_s, hunspell_check_s, mb / hunspell_check_s, hunspell_check_s / check_s);

  std::set<std::string> distinct;
  std::vector<std::string> to_suggest;
  for (const SpellIssue& issue : issues) {
    if (to_suggest.size() == kSuggestWords) break;
    if (distinct.insert(issue.word).second) to_suggest.push_back(issue.word);
  }
  if (to_suggest.empty()) return 0;
  const fs::path words_path = dir / "words.txt";
  {
    std::ofstream out(words_path, std::ios::binary);
    for (const std::string& w : to_suggest) out << "^" << w << "\n";
  }
  size_t found = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& w : to_suggest) found += checker->suggest(w).all.size();
  const double suggest_s = seconds_since(start);
  const auto hunspell_a = [&](const fs::path& input) {
    return "hunspell -a -d bn_BD < '" + input.string() + "' > '" + (dir / "a.txt").string() + "'";
  };
  const double hunspell_suggest_s = run_timed(hunspell_a(words_path));
  const fs::path empty_path = dir / "empty.txt";
  std::ofstream(empty_path).close();
  const double hunspell_start_s = run_timed(hunspell_a(empty_path));
  const double n = double(to_suggest.size());
  const double hunspell_net = std::max(hunspell_suggest_s - hunspell_start_s, 1e-9);
  std::printf("Suggest:  %zu misspelt words, kiv %.2f ms a word (%.1f candidates)   hunspell -a %.2f ms a word "
              "(after %.0f ms to start)   kiv is %.1fx hunspell\n",
              to_suggest.size(), 1e3 * suggest_s / n, double(found) / n, 1e3 * hunspell_net / n,
              1e3 * hunspell_start_s, hunspell_net / suggest_s);
  fs::remove_all(dir);
  return 0;
}
