/*
 * Reads a packed language model in place and answers lookups on it: words and ids, costs,
 * following words and roman-key candidates. parse works out where each section starts from the
 * header counts and keeps raw pointers into the caller's bytes, which must outlive the model. It
 * leaves the text-to-id index empty, so from_bytes and with_word_index go on to supply one.
 * Scoring tries the longest context first and backs off to shorter ones with a penalty. The fuzzy
 * index sits behind a once flag and is built or attached later.
 */
#include "core/src/langdata/model.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <string>

#include "core/src/base/utf.h"

namespace kiv::core {

// Held by pointer because a once_flag cannot be moved and Model can. A moved-from model has none,
// so fuzzy_index must not be called on it.
struct Model::Lazy {
  std::once_flag once;
  std::shared_ptr<const FuzzyIndex> fuzzy;
};

Model::Model() : lazy_(std::make_unique<Lazy>()) {}
Model::Model(Model&&) noexcept = default;
Model& Model::operator=(Model&&) noexcept = default;
Model::~Model() = default;

namespace {

constexpr std::uint64_t kHeaderSize = 30;
constexpr float kCostScale = -0.05f;
constexpr float kBigramBackoff = -0.398f;
constexpr float kUnigramBackoff = -0.796f;

Error layout_error(const std::string& what, std::uint64_t at, std::size_t size) {
  return Error::invalid("language model: " + what + " end at byte " + std::to_string(at) +
               ", past the end of the data (" + std::to_string(size) + " bytes)");
}

// Orders floats by IEEE total order, so that the sort of scores is a strict
// weak order whatever the values.
std::int32_t total_order_key(float f) {
  auto i = std::bit_cast<std::int32_t>(f);
  // For a negative float the shifts give 0x7fffffff, which flips every bit but the sign, because
  // the bits of negative floats grow as the value falls. -1.0 becomes 0xC07FFFFF and -2.0 becomes
  // 0xBFFFFFFF, so -1.0 ranks higher; positive values stay as they are.
  return i ^ std::int32_t(std::uint32_t(i >> 31) >> 1);
}

}  // namespace

Result<Model> Model::parse(Bytes bytes) {
  const std::size_t size = bytes.size();
  if (size < kHeaderSize) {
    return Error::invalid("language model: " + std::to_string(size) +
                 " bytes is shorter than its 30-byte header");
  }
  if (as_chars(bytes.first(kModelMagic.size())) != kModelMagic) {
    return Error::invalid("language model: the data does not start with \"KIVLM1\"");
  }
  Model m;
  ModelCounts& c = m.counts_;
  const std::uint8_t* p = bytes.data();
  c.words = load_u32_le(p + 6);
  c.bigram_entries = load_u32_le(p + 10);
  c.trigram_contexts = load_u32_le(p + 14);
  c.trigram_entries = load_u32_le(p + 18);
  c.roman_keys = load_u32_le(p + 22);
  c.roman_entries = load_u32_le(p + 26);

  const std::uint64_t v = c.words;
  auto words = StringTable::view(bytes, kHeaderSize, c.words, "language model: the word list");
  if (!words) return words.take_error();
  m.words_ = *words;
  c.word_text = load_u32_le(p + kHeaderSize + 4 * v);
  // The sums are in 64 bits, so counts near 2^32 cannot wrap and slip under the size checks. Costs
  // take one byte a word; each offset list has one entry more than it has rows.
  const std::uint64_t costs_at = words->end();
  const std::uint64_t bigram_offsets_at = costs_at + v;
  const std::uint64_t bigram_entries_at = bigram_offsets_at + 4 * v + 4;
  const std::uint64_t trigram_keys_at = bigram_entries_at + 4 * std::uint64_t(c.bigram_entries);
  const std::uint64_t trigram_offsets_at =
      trigram_keys_at + 8 * std::uint64_t(c.trigram_contexts);
  const std::uint64_t trigram_entries_at =
      trigram_offsets_at + 4 * std::uint64_t(c.trigram_contexts) + 4;
  const std::uint64_t r = trigram_entries_at + 4 * std::uint64_t(c.trigram_entries);
  if (r > size) return layout_error("the bigram and trigram tables", r, size);
  auto keys = StringTable::view(bytes, r, c.roman_keys, "language model: the roman keys");
  if (!keys) return keys.take_error();
  m.roman_keys_ = *keys;
  c.key_text = load_u32_le(p + r + 4 * std::uint64_t(c.roman_keys));
  const std::uint64_t roman_offsets_at = keys->end();
  const std::uint64_t roman_entries_at =
      roman_offsets_at + 4 * std::uint64_t(c.roman_keys) + 4;
  const std::uint64_t end = roman_entries_at + 4 * std::uint64_t(c.roman_entries);
  if (end > size) return layout_error("the roman-key tables", end, size);

  m.bytes_ = bytes;
  m.costs_ = p + costs_at;
  m.bigram_offsets_ = p + bigram_offsets_at;
  m.bigram_entries_ = p + bigram_entries_at;
  m.trigram_keys_ = p + trigram_keys_at;
  m.trigram_offsets_ = p + trigram_offsets_at;
  m.trigram_entries_ = p + trigram_entries_at;
  m.roman_offsets_ = p + roman_offsets_at;
  m.roman_entries_ = p + roman_entries_at;
  return m;
}

Result<Model> Model::from_bytes(Bytes bytes) {
  auto m = parse(bytes);
  if (!m) return m;
  if (Status s = m->build_word_map(); !s) return s.error();
  return m;
}

Result<Model> Model::with_word_index(Bytes model, Bytes word_index) {
  auto m = parse(model);
  if (!m) return m;
  auto index = SlotTable::view(word_index, kWordIndexMagic, "word index");
  // An index that does not view, or that holds a different number of entries, is dropped without
  // an error and a map is built instead.
  if (index && index->entry_count() == m->vocabulary_size()) {
    m->index_ = *index;
    return m;
  }
  if (Status s = m->build_word_map(); !s) return s.error();
  return m;
}

Status Model::build_word_map() {
  std::vector<std::string_view> texts(counts_.words);
  // The position in texts is the word id, which is what a search of the table hands back.
  for (std::uint32_t i = 0; i < counts_.words; ++i) texts[i] = word(i);
  auto table = write_slot_table(kWordIndexMagic, texts);
  if (!table) return table.error();
  // index_ points into these bytes, so they are held on the heap, where moving the model leaves
  // them in place.
  owned_index_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(*table));
  auto index = SlotTable::view(*owned_index_, kWordIndexMagic, "word map");
  if (!index) return index.error();
  index_ = *index;
  return {};
}

std::optional<WordId> Model::word_id(std::string_view text) const {
  return index_.find(text, [this](std::uint32_t id) { return word(id); });
}

std::string_view Model::word(WordId id) const {
  const std::string_view text = words_.entry(id);
  return is_valid_utf8(text) ? text : std::string_view();
}

std::uint8_t Model::unigram_cost(WordId id) const {
  // An unknown id costs 255, the dearest a byte can hold: -12.75 once scaled.
  return id < counts_.words ? costs_[id] : 0xff;
}

PackedRow Model::bigram_row(WordId id) const {
  if (id >= counts_.words) return {};
  return row<PackedRow>(bigram_offsets_, bigram_entries_, id, counts_.bigram_entries);
}

PackedRow Model::trigram_row(WordId w1, WordId w2) const {
  // Both ids in one number, w1 on top, so (2, 3) is 0x200000003. The search needs the stored keys
  // ascending by w1, then w2.
  const std::uint64_t key = std::uint64_t(w1) << 32 | w2;
  std::uint32_t lo = 0;
  std::uint32_t hi = counts_.trigram_contexts;
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    const std::uint64_t k = trigram_key(mid);
    if (k == key) return row<PackedRow>(trigram_offsets_, trigram_entries_, mid, counts_.trigram_entries);
    if (k < key) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return {};
}

float Model::score(std::span<const WordId> context, WordId word) const {
  const std::size_t n = context.size();
  // A cost of 20 scores -1.0 from a trigram, -1.398 from a bigram and -1.796 from the unigram
  // fallback. The penalties apply even when the context is a single word; only an empty context
  // leaves the unigram score bare.
  if (n >= 2) {
    for (Packed e : trigram_row(context[n - 2], context[n - 1])) {
      if (e.word == word) return kCostScale * float(e.cost);
    }
  }
  if (n >= 1) {
    for (Packed e : bigram_row(context[n - 1])) {
      if (e.word == word) return kCostScale * float(e.cost) + kBigramBackoff;
    }
    return kCostScale * float(unigram_cost(word)) + kUnigramBackoff;
  }
  return kCostScale * float(unigram_cost(word));
}

std::vector<ScoredWord> Model::next_words(std::span<const WordId> context, std::size_t n) const {
  std::vector<ScoredWord> out;
  const std::size_t len = context.size();
  if (len == 0 || n == 0) return out;
  const auto add = [&](PackedRow entries, float backoff) {
    for (Packed e : entries) {
      if (e.word == kSentenceStartId || e.word >= counts_.words) continue;
      const bool listed = std::any_of(out.begin(), out.end(),
                                      [&](const ScoredWord& s) { return s.word == e.word; });
      if (!listed) out.push_back({e.word, kCostScale * float(e.cost) + backoff});
    }
  };
  // Trigrams go first so that a word in both rows keeps its trigram score. Unigrams are not used,
  // so fewer than n words, or none, can come back.
  if (len >= 2) add(trigram_row(context[len - 2], context[len - 1]), 0.0f);
  add(bigram_row(context[len - 1]), kBigramBackoff);
  // Ties keep the order of adding: trigram words before bigram words.
  std::stable_sort(out.begin(), out.end(), [](const ScoredWord& a, const ScoredWord& b) {
    return total_order_key(a.score) > total_order_key(b.score);
  });
  if (out.size() > n) out.resize(n);
  return out;
}

RomanRow Model::roman_candidates(std::string_view key) const {
  std::uint32_t lo = 0;
  std::uint32_t hi = counts_.roman_keys;
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    // Bytes compare as unsigned, and the keys must be stored in that order.
    const int order = roman_keys_.entry(mid).compare(key);
    if (order == 0) {
      return row<RomanRow>(roman_offsets_, roman_entries_, mid, counts_.roman_entries);
    }
    if (order < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return {};
}

const FuzzyIndex* Model::fuzzy_index(FuzzyIndexBuilder build) const {
  // Threads arriving together wait for one build. A null result is kept too, so a failed build is
  // not tried again.
  std::call_once(lazy_->once, [&] { lazy_->fuzzy = build(*this); });
  return lazy_->fuzzy.get();
}

void Model::attach_fuzzy_index(std::shared_ptr<const FuzzyIndex> index) {
  lazy_->fuzzy = std::move(index);
  // The empty call spends the flag; otherwise the next fuzzy_index would build over the attached
  // index.
  std::call_once(lazy_->once, [] {});
}

}  // namespace kiv::core
