// Fuzzes the four language data readers. The first byte picks the format
// and its magic is put in front of the rest, so inputs get past the magic
// check; every lookup then runs over what viewed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/langdata/dictionary.h"
#include "core/src/langdata/fuzzy_index.h"
#include "core/src/langdata/model.h"
#include "core/src/langdata/slot_table.h"
#include "core/src/text/skeleton.h"

namespace {

using namespace kiv::core;

void model_lookups(const Model& m, std::string_view probe) {
  const std::uint32_t v = m.vocabulary_size();
  // A small vocabulary is run two ids past its end, so out-of-range ids are looked up too; 64
  // bounds the work on large ones.
  const std::uint32_t n = v < 64 ? v + 2 : 64;
  for (WordId i = 0; i < n; ++i) {
    const std::string_view w = m.word(i);
    (void)m.word_id(w);
    (void)m.unigram_cost(i);
    // Entry ids come straight from the blob and may lie outside the vocabulary.
    for (Packed e : m.bigram_row(i)) (void)m.word(e.word);
    const WordId context[] = {i, i + 1};
    (void)m.score(context, i + 2);
    for (const ScoredWord& s : m.next_words(context, 8)) (void)m.word(s.word);
    // Tries the empty key and prefixes of up to 3 bytes.
    for (RomanCandidate c : m.roman_candidates(probe.substr(0, i % 4))) (void)m.word(c.word);
    (void)m.trigram_row(i, i);
  }
  (void)m.word_id(probe);
  (void)m.check();
  // The model has no index attached, so this call builds one from whatever words were read.
  for (WordId id : fuzzy_word_ids(m, consonant_skeleton(probe))) (void)m.word(id);
  for (WordId id : fuzzy_word_ids(m, "k")) (void)m.word(id);
}

// Every node the way a search reaches it: each node's children through
// subtree_end inside its parent's bound.
void tree_walk(const WordTree& tree, std::string_view probe) {
  (void)tree.find(probe);
  // Pairs of a node and the end of its subtree still to visit, in place of recursion, so a deep
  // tree cannot exhaust the call stack.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> open = {{0, tree.root_end()}};
  std::uint32_t visits = 0;
  // The cap keeps a large tree from making one input slow.
  while (!open.empty() && visits++ < 4096) {
    // Copied, not referenced, because pop_back destroys the element.
    const auto [node, end] = open.back();
    open.pop_back();
    (void)tree.letter(node);
    (void)tree.word(node);
    // The end of one child's subtree is the next sibling; the loop needs subtree_end to return
    // more than c to move on.
    for (std::uint32_t c = node + 1; c < end; c = tree.subtree_end(c, end)) {
      open.emplace_back(c, tree.subtree_end(c, end));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static constexpr std::string_view kMagics[] = {kModelMagic, kWordIndexMagic, kDictionaryMagic,
                                                 kFuzzyMagic};
  // A first byte of 6 gives 6 % 4 = 2, a dictionary. The order of kMagics must match the cases of
  // the switch.
  const std::string_view magic = kMagics[data[0] % 4];
  std::vector<std::uint8_t> blob(magic.begin(), magic.end());
  blob.insert(blob.end(), data + 1, data + size);
  const std::string_view probe(reinterpret_cast<const char*>(data), size < 12 ? size : 12);

  switch (data[0] % 4) {
    case 0:
      if (auto m = Model::from_bytes(blob)) model_lookups(*m, probe);
      // parse alone builds no word map, so word_id here runs over an empty index.
      if (auto m = Model::parse(blob)) model_lookups(*m, probe);
      break;
    case 1:
      if (auto t = SlotTable::view(blob, kWordIndexMagic, "word index")) {
        (void)t->find(probe, [](std::uint32_t) { return std::string_view("x"); });
      }
      break;
    case 2:
      if (auto d = Dictionary::view(blob)) {
        // The bound takes in one past the last table, to read a name that is not there.
        for (std::uint32_t i = 0; i <= d->table_count() && i < 64; ++i) {
          const TableRange r = d->table(d->table_name(i));
          for (std::uint32_t w = r.first; w < r.first + r.count && w < r.first + 64; ++w) {
            (void)d->word(w);
            (void)d->model_id(w);
          }
        }
        (void)d->table(probe);
        (void)d->contains("k", probe);
        tree_walk(d->tree(), probe);
        (void)d->check(nullptr);
      }
      break;
    default:
      if (auto f = FuzzyIndex::view(blob)) {
        for (std::uint32_t k = 0; k <= f->key_count() && k < 64; ++k) {
          for (WordId id : f->word_ids(f->key(k))) (void)id;
        }
        (void)f->word_ids(probe);
        (void)f->check(nullptr);
      }
      break;
  }
  return 0;
}
