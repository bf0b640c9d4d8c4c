// Costs of the language data lookups on the keystroke path, and of viewing
// the data at start. The synthetic data set has the built-in data's shape
// (full rows, 200,001 words) to show that viewing does not grow with the
// vocabulary.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/src/langdata/builtin/builtin_data.h"
#include "core/src/langdata/dictionary.h"
#include "core/src/langdata/fuzzy_index.h"
#include "core/src/langdata/model.h"
#include "core/src/langdata/model_writer.h"
#include "core/src/text/skeleton.h"

namespace kiv::core {
namespace {

// The blobs of one synthetic data set, in the form model_with_indexes takes, with the word list
// kept beside them so that BM_WordId can ask for words known to exist.
struct Synthetic {
  std::vector<std::uint8_t> model, index, fuzzy;
  std::vector<std::string> words;
};

// Builds the data set for a vocabulary size on first use and returns the stored one afterwards;
// references into a std::map stay valid when other sizes are added. The fixed seed gives the same
// data on each run. The size must be at least 2, because ids are drawn modulo words - 1, which is
// zero for 1.
const Synthetic& synthetic(std::uint32_t words) {
  static std::map<std::uint32_t, Synthetic> sets;
  auto it = sets.find(words);
  if (it != sets.end()) return it->second;
  std::mt19937 rng(7);
  const char32_t letters[] = {U'ক', U'খ', U'গ', U'ত', U'দ', U'ন', U'প', U'ব', U'ম', U'র', U'ল', U'স',
                              U'া', U'ি', U'ে', U'ো', U'ু'};
  ModelTables t;
  std::set<std::string> seen{"<s>"};
  // "<s>" takes id 0. The random ids below start at 1, so no row points to it.
  t.words = {"<s>"};
  while (t.words.size() < words) {
    std::string w;
    const int len = 2 + int(rng() % 7);
    for (int i = 0; i < len; ++i) {
      const char32_t c = letters[rng() % std::size(letters)];
      // Writes the three UTF-8 bytes of a character from U+0980 to U+09FF by hand: U+0995 gives E0
      // A6 95, and from U+09C0 on the middle byte is A7.
      w += std::string{char(0xE0), char(0xA6 + ((c - 0x0980) >> 6)), char(0x80 + (c & 0x3F))};
    }
    if (seen.insert(w).second) t.words.push_back(w);
  }
  for (std::uint32_t i = 0; i < words; ++i) {
    // Costs climb evenly with the id, from 40 to 194 at 200,001 words, so they fit in a byte.
    t.unigram_costs.push_back(std::uint8_t(40 + 155ULL * i / words));
  }
  // Each word gets a row, but those from id 60,000 on stay empty.
  t.bigram_rows.resize(words);
  for (std::uint32_t i = 0; i < words && i < 60000; ++i) {
    for (std::uint8_t q = 0; q < 32; ++q) t.bigram_rows[i].push_back({WordId(1 + rng() % (words - 1)), q});
  }
  for (std::uint32_t i = 0; i < 20000 && i < words; ++i) {
    // The context of row i is the pair (i / 4, i). BM_Score and BM_NextWords build their contexts
    // by the same formula, so the two must change together.
    ModelTables::Trigram tri{i / 4, i, {}};
    for (std::uint8_t q = 0; q < 12; ++q) tri.entries.push_back({WordId(1 + rng() % (words - 1)), q});
    t.trigrams.push_back(tri);
  }
  std::sort(t.trigrams.begin(), t.trigrams.end(), [](const auto& a, const auto& b) {
    return std::pair(a.w1, a.w2) < std::pair(b.w1, b.w2);
  });
  std::set<std::string> keys;
  // The set drops repeated keys and keeps them sorted; 200,001 words give 100,001 keys of one to
  // nine letters.
  while (keys.size() < words / 2 + 1) {
    std::string k;
    for (int i = 0, n = 1 + int(rng() % 9); i < n; ++i) k += char('a' + rng() % 26);
    keys.insert(k);
  }
  for (const std::string& k : keys) t.roman.push_back({k, {{WordId(1 + rng() % (words - 1)), 255}}});
  Synthetic s;
  s.words = t.words;
  s.model = write_model(t).value();
  s.index = write_word_index(t.words).value();
  // The fuzzy index is derived from the finished model, so the model has to be written first.
  s.fuzzy = write_fuzzy_index(Model::parse(s.model).value()).value();
  return sets.emplace(words, std::move(s)).first->second;
}

void BM_ViewBuiltin(benchmark::State& state) {
  for (auto _ : state) {
    auto m = Model::builtin();
    auto d = Dictionary::builtin();
    benchmark::DoNotOptimize(m.ok() && d.ok());
  }
}
BENCHMARK(BM_ViewBuiltin);

void BM_ViewSynthetic(benchmark::State& state) {
  // The data is built outside the timed loop, so its cost does not count.
  const Synthetic& s = synthetic(std::uint32_t(state.range(0)));
  for (auto _ : state) {
    auto m = model_with_indexes(s.model, s.index, s.fuzzy);
    benchmark::DoNotOptimize(m.ok());
  }
  // Reports the size of the blobs beside the time, so that the two vocabulary sizes can be
  // compared.
  state.counters["bytes"] = double(s.model.size() + s.index.size() + s.fuzzy.size());
}
BENCHMARK(BM_ViewSynthetic)->Arg(1000)->Arg(200001);

void BM_WordId(benchmark::State& state) {
  const Synthetic& s = synthetic(std::uint32_t(state.range(0)));
  const Model m = model_with_indexes(s.model, s.index, s.fuzzy).value();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.word_id(s.words[i]));
    // 7919 is prime and divides neither 1000 nor 200,001, so the index visits every word before it
    // repeats, and successive lookups are not of neighbouring words.
    i = (i + 7919) % s.words.size();
  }
}
BENCHMARK(BM_WordId)->Arg(1000)->Arg(200001);

void BM_WordIdMiss(benchmark::State& state) {
  const Synthetic& s = synthetic(200001);
  const Model m = model_with_indexes(s.model, s.index, s.fuzzy).value();
  // The word has letters that the synthetic alphabet lacks, so it can never be found.
  for (auto _ : state) benchmark::DoNotOptimize(m.word_id("অজানাশব্দ"));
}
BENCHMARK(BM_WordIdMiss);

void BM_Score(benchmark::State& state) {
  const Synthetic& s = synthetic(200001);
  const Model m = model_with_indexes(s.model, s.index, s.fuzzy).value();
  WordId w = 1;
  for (auto _ : state) {
    const WordId context[] = {w / 4, w};  // a trigram context, mostly a miss in its row
    benchmark::DoNotOptimize(m.score(context, (w * 31) % 200001));
    // Runs through 1 to 19,999 and back to 1, which keeps the context among the 20,000 that have a
    // trigram row.
    w = (w % 19999) + 1;
  }
}
BENCHMARK(BM_Score);

void BM_NextWords(benchmark::State& state) {
  const Synthetic& s = synthetic(200001);
  const Model m = model_with_indexes(s.model, s.index, s.fuzzy).value();
  WordId w = 1;
  for (auto _ : state) {
    const WordId context[] = {w / 4, w};  // a full trigram row and a full bigram row
    benchmark::DoNotOptimize(m.next_words(context, 9));
    w = (w % 19999) + 1;
  }
}
BENCHMARK(BM_NextWords);

void BM_RomanCandidates(benchmark::State& state) {
  const Synthetic& s = synthetic(200001);
  const Model m = model_with_indexes(s.model, s.index, s.fuzzy).value();
  const char* keys[] = {"ami", "bangla", "tumi", "k", "valo"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.roman_candidates(keys[i++ % 5]).size());
  }
}
BENCHMARK(BM_RomanCandidates);

void BM_FuzzyWordIds(benchmark::State& state) {
  const Synthetic& s = synthetic(200001);
  const Model m = model_with_indexes(s.model, s.index, s.fuzzy).value();
  const char* inputs[] = {"bangladesh", "kotha", "bari", "tomar", "shob"};
  std::size_t i = 0;
  for (auto _ : state) {
    // The skeleton is made inside the loop, so the time covers both steps of a lookup from typed
    // text.
    benchmark::DoNotOptimize(fuzzy_word_ids(m, roman_skeleton(inputs[i++ % 5])).size());
  }
}
BENCHMARK(BM_FuzzyWordIds);

}  // namespace
}  // namespace kiv::core

BENCHMARK_MAIN();
