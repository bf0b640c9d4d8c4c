// WordTree: the dictionary's words as a tree of Unicode scalar values, the
// last section of the dictionary blob. A search that follows its pattern
// letter by letter down the tree visits only the words that begin like a
// match, where a scan tests every word of its tables.
//
// Layout, at the section's start: a u32 node count N, then N nodes of
// three little-endian u32: the scalar value on the edge into the node (0
// for the root, node 0); the index of the first node after the node's
// subtree; and the dictionary index + 1 of the word that ends at the node
// (0 when none does). Nodes stand in preorder with each node's children in
// ascending scalar order, so a subtree is the run of nodes from its root to
// its end.
//
// Viewing checks that the nodes lie inside the bytes; each read checks the
// rest (an end that does not nest inside its parent ends the walk of that
// parent's children, a word past the dictionary reads as none), so a
// corrupt tree gives wrong words, never a read out of bounds. Read-only;
// any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/le_bytes.h"
#include "core/src/base/result.h"

namespace kiv::core {

class WordTree {
 public:
  WordTree() = default;
  // The tree at `start` of `blob`, over a dictionary of `word_count` words.
  static Result<WordTree> view(Bytes blob, std::uint64_t start, std::uint32_t word_count);

  std::uint32_t size() const { return count_; }
  // The first byte after the nodes.
  std::uint64_t end() const { return start_ + 4 + kNodeSize * std::uint64_t(count_); }

  // The scalar value into node i.
  char32_t letter(std::uint32_t i) const { return i < count_ ? field(i, 0) : 0; }
  // The first node after node i's subtree, kept inside `bound` (the end of
  // its parent's subtree): always above i.
  std::uint32_t subtree_end(std::uint32_t i, std::uint32_t bound) const {
    const std::uint32_t e = i < count_ ? field(i, 1) : 0;
    return e > i && e <= bound ? e : i + 1;
  }
  // The dictionary index of the word that ends at node i.
  std::optional<std::uint32_t> word(std::uint32_t i) const {
    const std::uint32_t w = i < count_ ? field(i, 2) : 0;
    if (w == 0 || w > word_count_) return std::nullopt;
    return w - 1;
  }
  // The subtree of the root: every node.
  std::uint32_t root_end() const { return count_ == 0 ? 0 : subtree_end(0, count_); }

  // The dictionary index of the word, or none.
  std::optional<std::uint32_t> find(std::string_view word) const;

  // The full walk of `kivdata check`: ends nest, children ascend, and
  // word(i) reads back the text of the path to each node that ends a word,
  // every one of the dictionary's words exactly once.
  Status check(const std::function<std::string_view(std::uint32_t)>& word_text) const;

 private:
  static constexpr std::uint64_t kNodeSize = 12;
  std::uint32_t field(std::uint32_t i, int f) const {
    return load_u32_le(nodes_ + kNodeSize * std::uint64_t(i) + 4 * std::uint64_t(f));
  }

  const std::uint8_t* nodes_ = nullptr;
  std::uint64_t start_ = 0;
  std::uint32_t count_ = 0;
  std::uint32_t word_count_ = 0;
};

// Appends the tree of `words` (dictionary order; the first of equal words
// is the one found) to `out`.
void append_word_tree(std::vector<std::uint8_t>& out, const std::vector<std::string_view>& words);

}  // namespace kiv::core
