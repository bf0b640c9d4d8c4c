/*
 * Reads, builds and checks an index from consonant skeletons to word ids, kept as one run of
 * bytes: hash slots, key strings, value offsets and ids. A lookup hashes the skeleton to a key
 * number, and two neighbouring offsets give its run of ids. write_fuzzy_index lays out what view
 * reads, so the two must change together. A model has its index attached by model_with_indexes or,
 * failing that, built on the first fuzzy_word_ids call and kept.
 */
#include "core/src/langdata/fuzzy_index.h"

#include <string>
#include <unordered_map>

#include "core/src/langdata/model.h"
#include "core/src/text/skeleton.h"

namespace kiv::core {

namespace {

Error fail(const std::string& what) { return Error::invalid("fuzzy index: " + what); }

}  // namespace

Result<FuzzyIndex> FuzzyIndex::view(Bytes bytes) {
  auto slots = SlotTable::view(bytes, kFuzzyMagic, "fuzzy index");
  if (!slots) return slots.take_error();
  auto keys = StringTable::view(bytes, slots->end(), slots->entry_count(), "fuzzy index: the keys");
  if (!keys) return keys.take_error();
  // K keys have K + 1 offsets, and the last one doubles as the id count, read from just before the
  // ids: 2 keys with 3 and 2 ids store 0, 3, 5, so id_count_ is 5.
  const std::uint64_t ids_at = keys->end() + 4 * std::uint64_t(keys->size()) + 4;
  if (ids_at > bytes.size()) return fail("its value offsets run past the end of the data");
  FuzzyIndex f;
  f.bytes_ = bytes;
  f.slots_ = *slots;
  f.keys_ = *keys;
  f.value_offsets_ = bytes.data() + keys->end();
  f.id_count_ = load_u32_le(bytes.data() + ids_at - 4);
  if (ids_at + 4 * std::uint64_t(f.id_count_) > bytes.size()) {
    return fail("its " + std::to_string(f.id_count_) + " word ids run past the end of the data");
  }
  f.ids_ = bytes.data() + ids_at;
  return f;
}

Result<FuzzyIndex> FuzzyIndex::build(const Model& model) {
  auto bytes = write_fuzzy_index(model);
  if (!bytes) return bytes.take_error();
  // The bytes sit on the heap behind a shared pointer, so the view's raw pointers stay valid when
  // the index is moved or copied.
  auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
  auto index = view(*owned);
  if (!index) return index;
  index->owned_ = std::move(owned);
  return index;
}

WordIdList FuzzyIndex::word_ids(std::string_view skeleton) const {
  if (skeleton.empty()) return {};
  const auto key = slots_.find(skeleton, [this](std::uint32_t k) { return keys_.entry(k); });
  if (!key) return {};
  const std::uint32_t lo = value_offset(*key);
  const std::uint32_t hi = value_offset(*key + 1);
  // view does not check the order of the offsets, so a damaged pair gives an empty list here. With
  // offsets 0, 3, 5, key 1 gives the 2 ids that start 12 bytes into ids_.
  if (lo > hi || hi > id_count_) return {};
  return WordIdList(ids_ + 4 * std::uint64_t(lo), hi - lo);
}

namespace {

// The model's index when none is attached; none when it cannot be built.
std::shared_ptr<const FuzzyIndex> built_index(const Model& model) {
  auto index = FuzzyIndex::build(model);
  // The model keeps this null, and fuzzy_word_ids then answers with empty lists.
  if (!index) return nullptr;
  return std::make_shared<const FuzzyIndex>(std::move(*index));
}

}  // namespace

WordIdList fuzzy_word_ids(const Model& model, std::string_view skeleton) {
  const FuzzyIndex* index = model.fuzzy_index(&built_index);
  return index != nullptr ? index->word_ids(skeleton) : WordIdList();
}

Result<std::vector<std::uint8_t>> write_fuzzy_index(const Model& model) {
  std::vector<std::string> keys;
  std::vector<std::vector<WordId>> lists;
  std::unordered_map<std::string, std::uint32_t> key_of;
  std::uint64_t ids = 0;
  for (WordId id = 1; id < model.vocabulary_size(); ++id) {
    std::string skeleton = consonant_skeleton(model.word(id));
    if (skeleton.empty()) continue;
    // try_emplace copies the skeleton, leaving it whole to be moved into keys. Numbering keys by
    // first appearance puts them in order of their lowest id, which check demands.
    const auto [it, added] = key_of.try_emplace(skeleton, std::uint32_t(keys.size()));
    if (added) {
      keys.push_back(std::move(skeleton));
      lists.emplace_back();
    }
    lists[it->second].push_back(id);
    ++ids;
  }
  // Taken only once keys is complete, since a growing vector would move the strings and leave the
  // views dangling.
  const std::vector<std::string_view> views(keys.begin(), keys.end());
  auto out = write_slot_table(kFuzzyMagic, views);
  if (!out) return out;
  if (Status s = append_string_table(*out, views); !s) return s.error();
  std::uint64_t offset = 0;
  append_u32_le(*out, 0);
  for (const auto& list : lists) {
    offset += list.size();
    append_u32_le(*out, std::uint32_t(offset));
  }
  for (const auto& list : lists) {
    for (WordId id : list) append_u32_le(*out, id);
  }
  if (ids != offset) return fail("lost count of its ids");
  return out;
}

Status FuzzyIndex::check(const Model* model) const {
  const std::uint32_t count = keys_.size();
  if (value_offset(0) != 0) return fail("the value offsets do not start at 0");
  if (count > 0 && keys_.offset(0) != 0) return fail("the key offsets do not start at 0");
  std::uint64_t indexed_words = 0;
  WordId previous_first = 0;
  for (std::uint32_t k = 0; k < count; ++k) {
    if (!keys_.entry_in_bounds(k)) return fail("the offsets of key " + std::to_string(k) + " are out of order");
    const std::string_view key = keys_.entry(k);
    const std::string shown = "the key \"" + std::string(key) + "\"";
    if (key.empty()) return fail("key " + std::to_string(k) + " is empty");
    for (char c : key) {
      if (c < 'a' || c > 'z') return fail(shown + " holds a character other than a to z");
    }
    // The search gives one number for a text, so of two equal keys at least one differs from its
    // k.
    if (slots_.find(key, [this](std::uint32_t i) { return keys_.entry(i); }) != k) {
      return fail(shown + " is listed twice or not found by the hash table");
    }
    const std::uint32_t lo = value_offset(k);
    const std::uint32_t hi = value_offset(k + 1);
    if (lo >= hi || hi > id_count_) return fail(shown + " has no ids or its ids are out of range");
    const WordIdList list(ids_ + 4 * std::uint64_t(lo), hi - lo);
    if (list[0] <= previous_first) return fail(shown + " is not in order of its lowest id");
    previous_first = list[0];
    for (std::uint32_t i = 0; i < list.size(); ++i) {
      const WordId id = list[i];
      if (id == 0 || (i > 0 && id <= list[i - 1])) return fail(shown + " lists its ids out of order");
      if (model == nullptr) continue;
      if (id >= model->vocabulary_size() || consonant_skeleton(model->word(id)) != key) {
        return fail(shown + " lists word " + std::to_string(id) + ", which has another skeleton");
      }
    }
  }
  if (value_offset(count) != id_count_) return fail("the value offsets do not end at the id count");
  if (model != nullptr) {
    for (WordId id = 1; id < model->vocabulary_size(); ++id) {
      if (!consonant_skeleton(model->word(id)).empty()) ++indexed_words;
    }
    // Each listed id has matched its key, keys are unique and ids strictly ascend, so no word is
    // listed twice; equal totals then mean that none is missing.
    if (indexed_words != id_count_) {
      return fail("it holds " + std::to_string(id_count_) + " ids, but the model has " +
                  std::to_string(indexed_words) + " words with a skeleton");
    }
  }
  const std::uint64_t end = (ids_ - bytes_.data()) + 4 * std::uint64_t(id_count_);
  if (end != bytes_.size()) return fail(std::to_string(bytes_.size() - end) + " bytes follow the end of the tables");
  return {};
}

}  // namespace kiv::core

namespace kiv::core {

Result<Model> model_with_indexes(Bytes model, Bytes word_index, Bytes fuzzy_index) {
  auto m = Model::with_word_index(model, word_index);
  if (!m) return m;
  // A bad fuzzy blob is not an error: the model is left without an index and builds its own on
  // first use. An attached index reads the blob in place, so the blob must outlive the model.
  if (auto fuzzy = FuzzyIndex::view(fuzzy_index)) {
    m->attach_fuzzy_index(std::make_shared<const FuzzyIndex>(std::move(*fuzzy)));
  }
  return m;
}

}  // namespace kiv::core
