#include "tools/langbuild/langbuild.h"

#include <re2/re2.h>

#include <algorithm>
#include <set>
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

// How the sources are weighed, in the counts of vocab.tsv and of the n-gram
// files. Only text in use is evidence of how common a word is, so one
// occurrence in a corpus outweighs by far all that the word lists say: a
// list only says that a word exists, and its weight only orders the words
// that no corpus holds, below every word that one does. The everyday
// sentences are text of the kind people type; the interface messages are
// not (imperatives, technical words), so an everyday occurrence counts as
// much as eight interface occurrences. The n-gram counts are scaled alike,
// so the builder's shares stay true.
constexpr std::uint64_t kInterfaceScale = 1024;
constexpr std::uint64_t kEverydayScale = 8192;

// What a word list says about a word it holds. The tesseract list was drawn
// from web text, so a word on it is more likely in use than one that only a
// spelling dictionary holds.
std::uint64_t list_weight(const std::string& list) {
  if (list == "tesseract") return 4;
  return 1;
}

constexpr std::string_view kSigns[] = {"া", "ি", "ী", "ু", "ূ", "ৃ", "ে", "ৈ", "ো", "ৌ"};
constexpr std::size_t kMaxWordBytes = 69;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  kiv::core::for_each_line(text, [&out](std::string_view line) { out.emplace_back(line); });
  return out;
}

// Normalises the words the sources offer and notes those that are no
// well-formed Bangla word, with where they came from.
class Cleaner {
 public:
  // The normalised word, or empty when it is none.
  std::string clean(const std::string& raw, const std::string& where) {
    std::string w = kiv::core::normalize_bangla_text(raw);
    // A non-joiner at either end changes nothing that is shown.
    const std::string zwnj = "\u200C";
    while (w.size() >= 3 && w.compare(0, 3, zwnj) == 0) w.erase(0, 3);
    while (w.size() >= 3 && w.compare(w.size() - 3, 3, zwnj) == 0) w.erase(w.size() - 3);
    std::string_view fault = word_fault(w);
    if (fault.empty() && w.size() > kMaxWordBytes) fault = "longer than 69 bytes";
    if (fault.empty()) return w;
    if (!w.empty()) {
      Removed& r = removed_[w];
      r.fault = fault;
      r.where.insert(where);
    }
    return {};
  }

  // "word<TAB>fault<TAB>sources" lines in byte order of the word.
  std::string listing(std::size_t& count) const {
    std::string out = "# Words of the sources that are no well-formed Bangla word: word, fault, sources.\n";
    for (const auto& [word, r] : removed_) {
      std::string where;
      for (const std::string& w : r.where) where += (where.empty() ? "" : ",") + w;
      out += word + "\t" + std::string(r.fault) + "\t" + where + "\n";
    }
    count = removed_.size();
    return out;
  }

 private:
  struct Removed {
    std::string_view fault;
    std::set<std::string> where;
  };
  std::map<std::string, Removed> removed_;
};

struct Counts {
  std::unordered_map<std::string, std::uint64_t> words;  // weighted
  std::map<std::pair<std::string, std::string>, std::uint64_t> bigrams;
  std::map<std::tuple<std::string, std::string, std::string>, std::uint64_t> trigrams;
  // Occurrences, unweighted, per corpus.
  std::unordered_map<std::string, std::uint64_t> interface_seen, everyday_seen;
  std::uint64_t interface_tokens = 0, everyday_tokens = 0;
};

// Adds the words, pairs and triples of the lines, each occurrence weighing
// `scale`; `seen` and `tokens` count them plainly.
void count_corpus(const std::vector<std::string>& corpus, const std::string& where, std::uint64_t scale,
                  Cleaner& cleaner, Counts& c, std::unordered_map<std::string, std::uint64_t>& seen,
                  std::uint64_t& tokens) {
  for (const std::string& line : corpus) {
    for (const auto& group : kiv::core::split_bangla_words(line)) {
      // A word that is not well formed breaks the group like punctuation.
      std::vector<std::string> run = {"<s>"};
      auto flush = [&] {
        for (std::size_t i = 1; i < run.size(); ++i) {
          c.words[run[i]] += scale;
          ++seen[run[i]];
          ++tokens;
          c.bigrams[{run[i - 1], run[i]}] += scale;
          if (i >= 2) c.trigrams[{run[i - 2], run[i - 1], run[i]}] += scale;
        }
        run = {"<s>"};
      };
      for (const std::string& raw : group) {
        std::string w = cleaner.clean(raw, where);
        if (w.empty()) {
          flush();
        } else {
          run.push_back(std::move(w));
        }
      }
      flush();
    }
  }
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

Status read_everyday(const std::filesystem::path& folder, Sources& sources) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  if (ec) return Error::io(folder.string() + ": " + ec.message());
  if (files.empty()) return Error::invalid(folder.string() + ": holds no .txt file of sentences");
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    const auto text = kiv::core::read_text_file(path);
    if (!text.ok()) return Error{text.error().code, kiv::core::describe_file_error(text.error())};
    for (std::string& line : lines_of(*text)) sources.everyday.push_back(std::move(line));
  }
  return {};
}

bool key_finds_word(const Parsers& parsers, const std::string& key, const std::string& word) {
  if (kiv::core::parse_phonetic(*parsers.normal, key) == word) return true;
  const RE2 re("^(?:" + kiv::core::parse_phonetic(*parsers.search, key) + ")$", RE2::Quiet);
  return re.ok() && RE2::FullMatch(word, re);
}

LanguageInputs build_language_inputs(const Sources& sources, const Parsers& parsers, const BuildLimits& limits) {
  Cleaner cleaner;
  Counts counts;
  count_corpus(sources.corpus, "corpus", kInterfaceScale, cleaner, counts, counts.interface_seen,
               counts.interface_tokens);
  count_corpus(sources.everyday, "everyday", kEverydayScale, cleaner, counts, counts.everyday_seen,
               counts.everyday_tokens);

  // Weights: the weighted corpus counts plus what the lists say.
  std::unordered_map<std::string, std::uint64_t> weight;
  std::unordered_set<std::string> listed;
  std::map<std::string, std::size_t> list_sizes;
  for (const auto& [name, words] : sources.word_lists) {
    std::unordered_set<std::string> seen;
    for (const std::string& raw : words) {
      std::string w = cleaner.clean(raw, name);
      if (w.empty() || !seen.insert(w).second) continue;
      weight[w] += list_weight(name);
      listed.insert(w);
    }
    list_sizes[name] = seen.size();
  }
  for (const auto& [w, n] : counts.words) weight[w] += n;

  std::vector<Word> all;
  for (const auto& [w, n] : weight) all.push_back({w, n});
  std::sort(all.begin(), all.end(), heavier);
  std::vector<Word> vocab(all.begin(), all.begin() + std::min(all.size(), limits.vocabulary));
  std::unordered_set<std::string> in_vocab;
  for (const Word& w : vocab) in_vocab.insert(w.text);

  LanguageInputs out;
  out.vocab = "# Word, weighted count: 8192 per everyday occurrence and 1024 per interface\n"
              "# occurrence, plus 4 when the tesseract list has the word and 1 for each\n"
              "# spelling dictionary that has it.\n";
  for (const Word& w : vocab) out.vocab += w.text + "\t" + std::to_string(w.weight) + "\n";

  out.bigrams = "# First word, second word, weighted count (as in vocab.tsv).\n";
  std::size_t bigram_count = 0;
  for (const auto& [pair, n] : counts.bigrams) {
    if ((pair.first != "<s>" && !in_vocab.count(pair.first)) || !in_vocab.count(pair.second)) continue;
    out.bigrams += pair.first + "\t" + pair.second + "\t" + std::to_string(n) + "\n";
    ++bigram_count;
  }
  out.trigrams = "# Three words, weighted count (as in vocab.tsv).\n";
  std::size_t trigram_count = 0;
  for (const auto& [triple, n] : counts.trigrams) {
    const auto& [a, b, c] = triple;
    if ((a != "<s>" && !in_vocab.count(a)) || !in_vocab.count(b) || !in_vocab.count(c)) continue;
    out.trigrams += a + "\t" + b + "\t" + c + "\t" + std::to_string(n) + "\n";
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

  // The dictionary: every listed word, every everyday word (each was
  // reviewed) and every interface word seen twice, most common first, then
  // the vowel signs written alone.
  std::vector<Word> dict;
  for (const Word& w : all) {
    if (kiv::core::dictionary_table_for(w.text).empty()) continue;
    const auto seen = counts.interface_seen.find(w.text);
    if (listed.count(w.text) || counts.everyday_seen.count(w.text) ||
        (seen != counts.interface_seen.end() && seen->second >= 2)) {
      dict.push_back(w);
    }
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
  line("corpus_tokens", counts.interface_tokens);
  line("corpus_distinct_words", counts.interface_seen.size());
  line("everyday_lines", sources.everyday.size());
  line("everyday_tokens", counts.everyday_tokens);
  line("everyday_distinct_words", counts.everyday_seen.size());
  for (const auto& [name, n] : list_sizes) line("list_" + name, n);
  line("vocabulary", vocab.size());
  line("bigrams", bigram_count);
  line("trigrams", trigram_count);
  line("roman_keys", distinct_keys.size());
  line("roman_entries", rows.size());
  line("keyed_words", keyed_words);
  line("dictionary", dict.size());
  std::size_t removed = 0;
  out.removed = cleaner.listing(removed);
  line("removed_words", removed);
  return out;
}

Status write_language_inputs(const LanguageInputs& inputs, const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Error::io(folder.string() + ": " + ec.message());
  const std::pair<const char*, const std::string*> files[] = {
      {"vocab.tsv", &inputs.vocab},           {"bigrams.tsv", &inputs.bigrams},
      {"trigrams.tsv", &inputs.trigrams},     {"roman.tsv", &inputs.roman},
      {"dictionary.txt", &inputs.dictionary}, {"removed.tsv", &inputs.removed},
      {"summary.txt", &inputs.summary},
  };
  for (const auto& [name, text] : files) {
    if (Status s = kiv::core::replace_file(folder / name, *text); !s) {
      return Error::invalid((folder / name).string() + ": " + s.error().detail);
    }
  }
  return {};
}

}  // namespace kiv::data
