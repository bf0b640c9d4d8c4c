/*
 * Builds the model, word index, fuzzy index and dictionary blobs from parsed records, and writes
 * them to a folder. Builder::run fills one ModelTables: the vocabulary step gives out word ids,
 * the later steps look words up by them, and the trigram step also reads the pair counts kept by
 * the bigram step. The tables are then serialized and opened again as a checked model, from which
 * the fuzzy index and dictionary are made. The first error ends the build, so the caller gets
 * either all four blobs or none.
 */
#include "tools/kivdata/build.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "core/src/base/file_io.h"
#include "core/src/base/le_bytes.h"
#include "core/src/langdata/dictionary.h"
#include "core/src/langdata/fuzzy_index.h"
#include "core/src/langdata/model.h"
#include "core/src/langdata/model_writer.h"

namespace kiv::data {

using kiv::core::Error;
using kiv::core::ModelTables;
using kiv::core::Packed;
using kiv::core::Result;
using kiv::core::Status;
using kiv::core::WordId;

namespace {

// Holds id 0. It may be a context in bigrams and trigrams, but not a listed or predicted word.
constexpr std::string_view kSentenceStart = "<s>";

Error at(std::string_view file, int line, const std::string& what) {
  return Error::invalid(std::string(file) + ":" + std::to_string(line) + ": " + what);
}

// The cost byte of a relative frequency: -log10(p) in steps of 0.05, so that
// the model's score -0.05 * cost is log10(p), clamped to 0..255.
std::uint8_t cost_of(double count, double total) {
  // A count of 1 in 100 gives -log10(0.01) / 0.05 = 40, and a count equal to the total gives 0. A
  // zero count under a positive total gives infinity, which the clamp turns into 255.
  const double q = std::round(-std::log10(count / total) / 0.05);
  return std::uint8_t(std::clamp(q, 0.0, 255.0));
}

struct Counted {
  WordId word;
  std::uint64_t count;
};

// The row of a context: the `limit` most frequent followers (ties by id),
// then in rising cost.
std::vector<Packed> make_row(std::vector<Counted> followers, double total, std::size_t limit) {
  // Ids are given out by falling word count, so a tie goes to the word that is more frequent
  // overall.
  std::sort(followers.begin(), followers.end(), [](const Counted& a, const Counted& b) {
    return a.count != b.count ? a.count > b.count : a.word < b.word;
  });
  // `total` was taken by the caller before this cut, so the limit drops followers without changing
  // the costs of those that stay.
  if (followers.size() > limit) followers.resize(limit);
  std::vector<Packed> row;
  for (const Counted& f : followers) row.push_back({f.word, cost_of(double(f.count), total)});
  // Different counts can round to one cost; the stable sort keeps those in order of count.
  std::stable_sort(row.begin(), row.end(),
                   [](const Packed& a, const Packed& b) { return a.cost < b.cost; });
  return row;
}

class Builder {
 public:
  explicit Builder(const Inputs& in) : in_(in) {}

  Result<Blobs> run();

 private:
  Status vocabulary();
  Status bigrams();
  Status trigrams();
  Status roman();

  // The id of a word in the vocabulary; "<s>" only where `context` allows it.
  Result<WordId> id_of(const std::string& word, bool context, std::string_view file, int line) const {
    if (word == kSentenceStart) {
      if (context) return WordId(0);
      return at(file, line, "\"<s>\" marks the start of a sentence and cannot be predicted");
    }
    const auto it = ids_.find(word);
    if (it == ids_.end()) return at(file, line, "\"" + word + "\" is not in vocab.tsv");
    return it->second;
  }

  // Held by reference: the inputs must outlive the Builder.
  const Inputs& in_;
  ModelTables tables_;
  std::unordered_map<std::string, WordId> ids_;
  // Runs parallel to tables_.words, so both must grow together.
  std::vector<std::uint64_t> counts_;  // by id; 0 for "<s>"
  // Filled by bigrams() and read by trigrams() as the count of a context pair.
  std::map<std::pair<WordId, WordId>, std::uint64_t> bigram_counts_;
};

Status Builder::vocabulary() {
  std::vector<const VocabRecord*> order;
  for (const VocabRecord& r : in_.vocab) {
    if (r.word == kSentenceStart) {
      return at("vocab.tsv", r.line, "\"<s>\" is added by the builder and must not be listed");
    }
    // The 0 is a placeholder that serves to find duplicates; the real ids can be given only after
    // sorting.
    if (!ids_.emplace(r.word, 0).second) {
      return at("vocab.tsv", r.line, "\"" + r.word + "\" is listed twice");
    }
    order.push_back(&r);
  }
  // Refusing equality as well leaves room for "<s>", which takes one more entry.
  if (order.size() >= kiv::core::kMaxRowWords) {
    return Error::invalid("vocab.tsv: more than 16,777,215 words");
  }
  // The most frequent word gets id 1. Ties are broken by the word itself, so the ids do not depend
  // on the order of the input lines.
  std::sort(order.begin(), order.end(), [](const VocabRecord* a, const VocabRecord* b) {
    return a->count != b->count ? a->count > b->count : a->word < b->word;
  });
  double total = 0;
  for (const VocabRecord* r : order) total += double(r->count);
  // The three parallel tables start with the entry of "<s>", which puts the first real word at
  // index 1. The total above leaves "<s>" out.
  tables_.words = {std::string(kSentenceStart)};
  tables_.unigram_costs = {0};
  counts_ = {0};
  for (const VocabRecord* r : order) {
    ids_[r->word] = WordId(tables_.words.size());
    tables_.words.push_back(r->word);
    tables_.unigram_costs.push_back(cost_of(double(r->count), total));
    counts_.push_back(r->count);
  }
  // "<s>" is never scored as a word; give it the highest cost in use.
  tables_.unigram_costs[0] = order.empty() ? 255 : tables_.unigram_costs.back();
  return {};
}

Status Builder::bigrams() {
  std::vector<std::vector<Counted>> followers(tables_.words.size());
  for (const BigramRecord& r : in_.bigrams) {
    auto w1 = id_of(r.w1, true, "bigrams.tsv", r.line);
    if (!w1) return w1.take_error();
    auto w2 = id_of(r.w2, false, "bigrams.tsv", r.line);
    if (!w2) return w2.take_error();
    if (!bigram_counts_.emplace(std::pair(*w1, *w2), r.count).second) {
      return at("bigrams.tsv", r.line, "the pair \"" + r.w1 + "\" \"" + r.w2 + "\" is listed twice");
    }
    followers[*w1].push_back({*w2, r.count});
  }
  // Every word gets a row, if only an empty one, so that a row's index is the word's id.
  tables_.bigram_rows.resize(tables_.words.size());
  for (WordId w = 0; w < followers.size(); ++w) {
    if (followers[w].empty()) continue;
    std::uint64_t total = 0;
    for (const Counted& f : followers[w]) total += f.count;
    // A word's bigrams are shares of its own count, or of the listed pairs
    // when those add up to more (and always for "<s>", which has none).
    total = std::max(total, counts_[w]);
    // A word counted 100 times with listed pairs of 30 and 10 has the total 100, not 40, so the
    // costs are those of 0.3 and 0.1: 10 and 20.
    tables_.bigram_rows[w] = make_row(std::move(followers[w]), double(total), kBigramRowLimit);
  }
  return {};
}

Status Builder::trigrams() {
  // The ordered map makes the contexts come out sorted by their two ids, whatever the order of the
  // input.
  std::map<std::pair<WordId, WordId>, std::vector<Counted>> contexts;
  for (const TrigramRecord& r : in_.trigrams) {
    auto w1 = id_of(r.w1, true, "trigrams.tsv", r.line);
    if (!w1) return w1.take_error();
    // "<s>" is accepted in the second place too, since both words are context.
    auto w2 = id_of(r.w2, true, "trigrams.tsv", r.line);
    if (!w2) return w2.take_error();
    auto w3 = id_of(r.w3, false, "trigrams.tsv", r.line);
    if (!w3) return w3.take_error();
    auto& list = contexts[{*w1, *w2}];
    if (std::any_of(list.begin(), list.end(), [&](const Counted& c) { return c.word == *w3; })) {
      return at("trigrams.tsv", r.line, "the triple \"" + r.w1 + "\" \"" + r.w2 + "\" \"" + r.w3 + "\" is listed twice");
    }
    list.push_back({*w3, r.count});
  }
  for (auto& [context, followers] : contexts) {
    std::uint64_t total = 0;
    for (const Counted& f : followers) total += f.count;
    const auto pair = bigram_counts_.find(context);
    // The pair's own count is the base when it exceeds the sum of its triples: a triple of 5 under
    // a pair of 50 has the share 0.1 and the cost 20. A pair not listed in bigrams.tsv uses the
    // sum alone.
    if (pair != bigram_counts_.end()) total = std::max(total, pair->second);
    tables_.trigrams.push_back(
        {context.first, context.second, make_row(std::move(followers), double(total), kTrigramRowLimit)});
  }
  return {};
}

Status Builder::roman() {
  struct Candidate {
    WordId word;
    double weight;
  };
  std::map<std::string, std::vector<Candidate>> keys;
  for (const RomanRecord& r : in_.roman) {
    for (char c : r.key) {
      if (c < 'a' || c > 'z') {
        return at("roman.tsv", r.line, "the roman key \"" + r.key + "\" may hold only the letters a to z");
      }
    }
    auto word = id_of(r.word, false, "roman.tsv", r.line);
    if (!word) return word.take_error();
    keys[r.key].push_back({*word, r.weight});
  }
  for (auto& [key, candidates] : keys) {
    // Summed before the row is cut, so the shares of the kept words still allow for the dropped
    // ones.
    double total = 0;
    for (const Candidate& c : candidates) total += c.weight;
    // Candidates of equal weight stay in input order, which also decides which of them survive the
    // limit.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.weight > b.weight; });
    if (candidates.size() > kRomanRowLimit) candidates.resize(kRomanRowLimit);
    ModelTables::Roman row{key, {}};
    for (const Candidate& c : candidates) {
      // The share of the key in 255ths; a listed word keeps at least 1.
      const double share = std::round(255.0 * c.weight / total);
      // Weights 3 and 1 give 191.25 and 63.75, stored as 191 and 64. The lower clamp keeps a rare
      // word from rounding to 0.
      row.entries.push_back({c.word, std::uint8_t(std::clamp(share, 1.0, 255.0))});
    }
    tables_.roman.push_back(std::move(row));
  }
  return {};
}

Result<Blobs> Builder::run() {
  // The order matters: vocabulary() must give out the ids before the others call id_of, and
  // bigrams() must run before trigrams() reads its counts.
  for (Status (Builder::*step)() : {&Builder::vocabulary, &Builder::bigrams,
                                     &Builder::trigrams, &Builder::roman}) {
    if (Status s = (this->*step)(); !s) return s.error();
  }
  std::vector<std::string> dictionary;
  // The keys are views into in_.dictionary, which does not change. Views into the local
  // `dictionary` could dangle when that vector grows and moves its strings.
  std::unordered_map<std::string_view, int> listed;
  for (const DictionaryRecord& r : in_.dictionary) {
    if (const auto [it, added] = listed.emplace(r.word, r.line); !added) {
      return at("dictionary.txt", r.line, "\"" + r.word + "\" is listed twice (first on line " + std::to_string(it->second) + ")");
    }
    // Tested here, while the line number is still at hand for the message.
    if (kiv::core::dictionary_table_for(r.word).empty()) {
      return at("dictionary.txt", r.line, "\"" + r.word + "\" does not start with a Bangla letter that has a table");
    }
    dictionary.push_back(r.word);
  }

  Blobs blobs;
  auto model_bytes = kiv::core::write_model(tables_);
  if (!model_bytes) return model_bytes.take_error();
  blobs.model = std::move(*model_bytes);
  auto index_bytes = kiv::core::write_word_index(tables_.words);
  if (!index_bytes) return index_bytes.take_error();
  blobs.word_index = std::move(*index_bytes);
  // Opened from the bytes just written, so the check and the two later blobs rest on the
  // serialized form and not on tables_.
  auto model = kiv::core::Model::with_word_index(blobs.model, blobs.word_index);
  if (!model) return model.take_error();
  if (Status s = model->check(); !s) return s.error();

  auto fuzzy = kiv::core::write_fuzzy_index(*model);
  if (!fuzzy) return fuzzy.take_error();
  blobs.fuzzy_index = std::move(*fuzzy);
  auto fuzzy_view = kiv::core::FuzzyIndex::view(blobs.fuzzy_index);
  if (!fuzzy_view) return fuzzy_view.take_error();
  // Checked against the same model it was built from, as the dictionary is below.
  if (Status s = fuzzy_view->check(&*model); !s) return s.error();

  auto dict = kiv::core::write_dictionary(dictionary, *model);
  if (!dict) return dict.take_error();
  blobs.dictionary = std::move(*dict);
  auto dict_view = kiv::core::Dictionary::view(blobs.dictionary);
  if (!dict_view) return dict_view.take_error();
  if (Status s = dict_view->check(&*model); !s) return s.error();
  return blobs;
}

}  // namespace

// The Builder lasts for this one call, so its reference to `inputs` stays valid and each build
// starts with empty tables.
Result<Blobs> build_blobs(const Inputs& inputs) { return Builder(inputs).run(); }

Status write_blobs(const Blobs& blobs, const std::filesystem::path& folder) {
  const std::pair<const char*, const std::vector<std::uint8_t>*> files[] = {
      {kModelFile, &blobs.model},
      {kWordIndexFile, &blobs.word_index},
      {kDictionaryFile, &blobs.dictionary},
      {kFuzzyIndexFile, &blobs.fuzzy_index},
  };
  for (const auto& [name, bytes] : files) {
    // Files are replaced one after another and the first failure returns at once: those before it
    // are already new, those after it are untouched. The path is put before the detail to show
    // which file failed.
    if (Status s = kiv::core::replace_file(folder / name, kiv::core::as_chars(*bytes)); !s) {
      return Error::invalid((folder / name).string() + ": " + s.error().detail);
    }
  }
  return {};
}

}  // namespace kiv::data
