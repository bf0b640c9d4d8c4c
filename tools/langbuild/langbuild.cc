#include "tools/langbuild/langbuild.h"

#include <re2/re2.h>

#include <algorithm>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "core/src/base/file_io.h"
#include "core/src/langdata/dictionary.h"
#include "core/src/text/bangla_text.h"
#include "core/src/text/lines.h"
#include "tools/langbuild/reverse.h"

namespace kiv::data {

using kiv::core::Error;
using kiv::core::Result;
using kiv::core::Status;

namespace {

// Corpus counts are scaled so that a word seen once outweighs every word
// that only the word lists know; the n-gram counts are scaled alike, so the
// builder's shares stay true.
constexpr std::uint64_t kCorpusScale = 16;

// What a word list says about a word it holds, in scaled counts. The
// tesseract list was drawn from a large web corpus, so a word on it is
// common; the two spelling dictionaries only say that a word exists.
std::uint64_t list_weight(const std::string& list) {
  if (list == "tesseract") return 8;
  return 2;
}

constexpr std::string_view kSigns[] = {"া", "ি", "ী", "ু", "ূ", "ৃ", "ে", "ৈ", "ো", "ৌ"};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  kiv::core::for_each_line(text, [&out](std::string_view line) { out.emplace_back(line); });
  return out;
}

// A word a list or the corpus offers, normalised, or empty when it is no
// well-formed Bangla word.
std::string clean_word(const std::string& raw) {
  std::string w = kiv::core::normalize_bangla_text(raw);
  // A joiner or non-joiner at either end changes nothing that is shown.
  const std::string zwnj = "\u200C";
  while (w.size() >= 3 && w.compare(0, 3, zwnj) == 0) w.erase(0, 3);
  while (w.size() >= 3 && w.compare(w.size() - 3, 3, zwnj) == 0) w.erase(w.size() - 3);
  if (w.size() > 69 || !is_valid_bangla_word(w)) return {};
  return w;
}

struct Counts {
  std::unordered_map<std::string, std::uint64_t> words;
  std::map<std::pair<std::string, std::string>, std::uint64_t> bigrams;
  std::map<std::tuple<std::string, std::string, std::string>, std::uint64_t> trigrams;
  std::uint64_t tokens = 0;
};

Counts count_corpus(const std::vector<std::string>& corpus) {
  Counts c;
  for (const std::string& line : corpus) {
    for (const auto& group : kiv::core::split_bangla_words(line)) {
      // A word that is not well formed breaks the group like punctuation.
      std::vector<std::string> run = {"<s>"};
      auto flush = [&] {
        for (std::size_t i = 1; i < run.size(); ++i) {
          ++c.words[run[i]];
          ++c.tokens;
          ++c.bigrams[{run[i - 1], run[i]}];
          if (i >= 2) ++c.trigrams[{run[i - 2], run[i - 1], run[i]}];
        }
        run = {"<s>"};
      };
      for (const std::string& raw : group) {
        std::string w = clean_word(raw);
        if (w.empty()) {
          flush();
        } else {
          run.push_back(std::move(w));
        }
      }
      flush();
    }
  }
  return c;
}

struct Word {
  std::string text;
  std::uint64_t weight = 0;
};

bool heavier(const Word& a, const Word& b) {
  return a.weight != b.weight ? a.weight > b.weight : a.text < b.text;
}

// The accepted roman keys of every word, checked on all cores; the result
// does not depend on how the work was split.
std::vector<std::vector<RomanSpelling>> roman_keys(const std::vector<Word>& words, const Parsers& parsers,
                                                   const BuildLimits& limits) {
  std::vector<std::vector<RomanSpelling>> out(words.size());
  const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (std::size_t t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      for (std::size_t i = t; i < words.size(); i += threads) {
        const std::size_t per_word = i < limits.common_words ? limits.keys_per_common_word : limits.keys_per_word;
        for (RomanSpelling& s : roman_spellings(words[i].text, 2 * per_word)) {
          if (out[i].size() == per_word) break;
          if (key_finds_word(parsers, s.key, words[i].text)) out[i].push_back(std::move(s));
        }
      }
    });
  }
  for (std::thread& th : pool) th.join();
  return out;
}

}  // namespace

Result<Sources> read_sources(const std::filesystem::path& folder) {
  Sources s;
  const auto corpus = kiv::core::read_text_file(folder / "corpus.txt");
  if (!corpus.ok()) return Error{corpus.error().code, kiv::core::describe_file_error(corpus.error())};
  s.corpus = lines_of(*corpus);
  std::error_code ec;
  std::vector<std::filesystem::path> lists;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("words-") && name.ends_with(".txt")) lists.push_back(entry.path());
  }
  if (ec) return Error::io(folder.string() + ": " + ec.message());
  std::sort(lists.begin(), lists.end());
  for (const auto& path : lists) {
    const auto text = kiv::core::read_text_file(path);
    if (!text.ok()) return Error{text.error().code, kiv::core::describe_file_error(text.error())};
    const std::string name = path.filename().string();
    s.word_lists[name.substr(6, name.size() - 10)] = lines_of(*text);
  }
  if (s.word_lists.empty()) return Error::invalid(folder.string() + ": holds no words-NAME.txt word list");
  return s;
}

bool key_finds_word(const Parsers& parsers, const std::string& key, const std::string& word) {
  if (kiv::core::parse_phonetic(*parsers.normal, key) == word) return true;
  const RE2 re("^(?:" + kiv::core::parse_phonetic(*parsers.search, key) + ")$", RE2::Quiet);
  return re.ok() && RE2::FullMatch(word, re);
}

LanguageInputs build_language_inputs(const Sources& sources, const Parsers& parsers, const BuildLimits& limits) {
  const Counts counts = count_corpus(sources.corpus);

  // Weights: the scaled corpus count plus what the lists say.
  std::unordered_map<std::string, std::uint64_t> weight;
  std::unordered_set<std::string> listed;
  std::map<std::string, std::size_t> list_sizes;
  for (const auto& [name, words] : sources.word_lists) {
    std::unordered_set<std::string> seen;
    for (const std::string& raw : words) {
      std::string w = clean_word(raw);
      if (w.empty() || !seen.insert(w).second) continue;
      weight[w] += list_weight(name);
      listed.insert(w);
    }
    list_sizes[name] = seen.size();
  }
  for (const auto& [w, n] : counts.words) weight[w] += kCorpusScale * n;

  std::vector<Word> all;
  for (const auto& [w, n] : weight) all.push_back({w, n});
  std::sort(all.begin(), all.end(), heavier);
  std::vector<Word> vocab(all.begin(), all.begin() + std::min(all.size(), limits.vocabulary));
  std::unordered_set<std::string> in_vocab;
  for (const Word& w : vocab) in_vocab.insert(w.text);

  LanguageInputs out;
  out.vocab = "# Word, weighted count: 16 per corpus occurrence, plus 8 when the tesseract\n"
              "# list has the word and 2 for each spelling dictionary that has it.\n";
  for (const Word& w : vocab) out.vocab += w.text + "\t" + std::to_string(w.weight) + "\n";

  out.bigrams = "# First word, second word, count (16 per corpus occurrence).\n";
  std::size_t bigram_count = 0;
  for (const auto& [pair, n] : counts.bigrams) {
    if ((pair.first != "<s>" && !in_vocab.count(pair.first)) || !in_vocab.count(pair.second)) continue;
    out.bigrams += pair.first + "\t" + pair.second + "\t" + std::to_string(kCorpusScale * n) + "\n";
    ++bigram_count;
  }
  out.trigrams = "# Three words, count (16 per corpus occurrence).\n";
  std::size_t trigram_count = 0;
  for (const auto& [triple, n] : counts.trigrams) {
    const auto& [a, b, c] = triple;
    if ((a != "<s>" && !in_vocab.count(a)) || !in_vocab.count(b) || !in_vocab.count(c)) continue;
    out.trigrams += a + "\t" + b + "\t" + c + "\t" + std::to_string(kCorpusScale * n) + "\n";
    ++trigram_count;
  }

  // Roman keys: the word's weight times how usual the spelling is.
  const auto keys = roman_keys(vocab, parsers, limits);
  std::vector<std::tuple<std::string, std::string, double>> rows;
  std::size_t keyed_words = 0;
  for (std::size_t i = 0; i < vocab.size(); ++i) {
    if (!keys[i].empty()) ++keyed_words;
    for (const RomanSpelling& s : keys[i]) rows.emplace_back(s.key, vocab[i].text, double(vocab[i].weight) * s.preference);
  }
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
    if (std::get<2>(a) != std::get<2>(b)) return std::get<2>(a) > std::get<2>(b);
    return std::get<1>(a) < std::get<1>(b);
  });
  out.roman = "# Roman key, word, weight (the word's weighted count times how usual the spelling is).\n";
  std::unordered_set<std::string> distinct_keys;
  for (const auto& [key, word, w] : rows) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", w);
    out.roman += key + "\t" + word + "\t" + buf + "\n";
    distinct_keys.insert(key);
  }

  // The dictionary: every listed word and every corpus word seen twice,
  // most common first, then the vowel signs written alone.
  std::vector<Word> dict;
  for (const Word& w : all) {
    const auto seen = counts.words.find(w.text);
    if (kiv::core::dictionary_table_for(w.text).empty()) continue;
    if (listed.count(w.text) || (seen != counts.words.end() && seen->second >= 2)) dict.push_back(w);
  }
  out.dictionary = "# Dictionary words, most common first.\n";
  std::unordered_set<std::string> in_dict;
  for (const Word& w : dict) {
    out.dictionary += w.text + "\n";
    in_dict.insert(w.text);
  }
  for (std::string_view sign : kSigns) {
    if (!in_dict.count(std::string(sign))) out.dictionary += std::string(sign) + "\n";
  }

  auto line = [&](const std::string& name, std::size_t value) {
    out.summary += name + "\t" + std::to_string(value) + "\n";
  };
  line("corpus_lines", sources.corpus.size());
  line("corpus_tokens", counts.tokens);
  line("corpus_distinct_words", counts.words.size());
  for (const auto& [name, n] : list_sizes) line("list_" + name, n);
  line("vocabulary", vocab.size());
  line("bigrams", bigram_count);
  line("trigrams", trigram_count);
  line("roman_keys", distinct_keys.size());
  line("roman_entries", rows.size());
  line("keyed_words", keyed_words);
  line("dictionary", dict.size());
  return out;
}

Status write_language_inputs(const LanguageInputs& inputs, const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Error::io(folder.string() + ": " + ec.message());
  const std::pair<const char*, const std::string*> files[] = {
      {"vocab.tsv", &inputs.vocab},           {"bigrams.tsv", &inputs.bigrams},
      {"trigrams.tsv", &inputs.trigrams},     {"roman.tsv", &inputs.roman},
      {"dictionary.txt", &inputs.dictionary}, {"summary.txt", &inputs.summary},
  };
  for (const auto& [name, text] : files) {
    if (Status s = kiv::core::replace_file(folder / name, *text); !s) {
      return Error::invalid((folder / name).string() + ": " + s.error().detail);
    }
  }
  return {};
}

}  // namespace kiv::data
