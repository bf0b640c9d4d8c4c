/*
 * Opens, searches, verifies and builds a tree of words kept as one preorder run of nodes. A node's
 * first child is the node right after it, and the next sibling starts where that child's subtree
 * ends, so no child pointers are stored. append_word_tree sorts the words to produce this order,
 * find steps through it from the root, and check walks the nodes once to confirm the rules that
 * single reads do not enforce.
 */
#include "core/src/langdata/word_tree.h"

#include <algorithm>
#include <numeric>

#include "core/src/base/utf.h"

namespace kiv::core {

namespace {

Error fail(const std::string& what) { return Error::invalid("dictionary: the word tree: " + what); }

}  // namespace

Result<WordTree> WordTree::view(Bytes blob, std::uint64_t start, std::uint32_t word_count) {
  if (start + 4 > blob.size()) return fail("its node count runs past the end of the data");
  WordTree t;
  t.start_ = start;
  t.count_ = load_u32_le(blob.data() + start);
  t.nodes_ = blob.data() + start + 4;
  t.word_count_ = word_count;
  if (t.count_ == 0) return fail("it has no root");
  if (t.end() > blob.size()) {
    return fail("its " + std::to_string(t.count_) + " nodes run past the end of the data");
  }
  return t;
}

// Narrows the range from node to end one letter at a time. The empty word ends at the root without
// a step, and invalid UTF-8 is refused before any decoding.
std::optional<std::uint32_t> WordTree::find(std::string_view word) const {
  if (count_ == 0 || !is_valid_utf8(word)) return std::nullopt;
  std::uint32_t node = 0;
  std::uint32_t end = root_end();
  for (std::size_t pos = 0; pos < word.size();) {
    const char32_t c = decode_utf8(word, pos);
    std::uint32_t child = node + 1;
    while (child < end && letter(child) != c) child = subtree_end(child, end);
    if (child >= end) return std::nullopt;
    end = subtree_end(child, end);
    node = child;
  }
  return this->word(node);
}

Status WordTree::check(const std::function<std::string_view(std::uint32_t)>& word_text) const {
  if (field(0, 0) != 0 || field(0, 1) != count_) return fail("its root does not span every node");
  struct Open {
    std::uint32_t end;
    std::int64_t last_child;
  };
  // The chain of open nodes, root first; a last_child of -1 lets a first child carry any scalar, 0
  // included. path holds the letters of that chain without the root, so the two are pushed and
  // popped together.
  std::vector<Open> open = {{count_, -1}};
  std::u32string path;
  std::vector<bool> seen(word_count_);
  std::uint32_t words = 0;
  for (std::uint32_t i = 0; i < count_; ++i) {
    if (i > 0) {
      // The root's end is count_, so it is never popped and open.back() stays valid.
      while (i >= open.back().end) {
        open.pop_back();
        path.pop_back();
      }
      Open& parent = open.back();
      const std::uint32_t end = field(i, 1);
      const char32_t c = letter(i);
      const std::string at = "node " + std::to_string(i);
      if (end <= i || end > parent.end) return fail(at + " has a subtree that does not nest in its parent's");
      if (std::int64_t(c) <= parent.last_child) return fail(at + " does not follow its siblings in ascending order");
      parent.last_child = c;
      path.push_back(c);
      open.push_back({end, -1});
    }
    const std::uint32_t w = field(i, 2);
    if (w == 0) continue;
    const std::string at = "node " + std::to_string(i);
    if (w > word_count_) return fail(at + " names word " + std::to_string(w - 1) + ", past the dictionary");
    if (seen[w - 1]) return fail("word " + std::to_string(w - 1) + " ends at two nodes");
    if (word_text(w - 1) != utf32_to_utf8(path)) {
      return fail(at + " names word " + std::to_string(w - 1) + ", which is not the text of its path");
    }
    seen[w - 1] = true;
    ++words;
  }
  // No word was counted twice, so the count alone shows whether some are missing.
  if (words != word_count_) {
    return fail(std::to_string(word_count_ - words) + " of the dictionary's words are not in it");
  }
  return {};
}

void append_word_tree(std::vector<std::uint8_t>& out, const std::vector<std::string_view>& words) {
  std::vector<std::u32string> texts;
  texts.reserve(words.size());
  for (std::string_view w : words) texts.push_back(utf8_to_utf32(w));
  std::vector<std::uint32_t> order(words.size());
  std::iota(order.begin(), order.end(), 0u);
  // Sorting by scalar value puts words with a common prefix together and a prefix before its
  // extensions, which gives preorder. Stability keeps equal words in dictionary order, so the
  // first one claims the node below.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return texts[a] < texts[b]; });

  struct Node {
    char32_t letter;
    std::uint32_t end;
    std::uint32_t word;  // index + 1, or 0
  };
  std::vector<Node> nodes = {{0, 0, 0}};
  std::vector<std::uint32_t> path = {0};  // the open nodes, root first
  const std::u32string* previous = nullptr;
  for (std::uint32_t index : order) {
    const std::u32string& text = texts[index];
    std::size_t common = 0;
    if (previous != nullptr) {
      while (common < previous->size() && common < text.size() && (*previous)[common] == text[common]) {
        ++common;
      }
    }
    // Closes the nodes that the new word leaves. After ab, the word ac shares one letter, so node
    // 2 (b) gets end 3 and c becomes node 3; the loop after the last word then gives c, a and the
    // root end 4.
    for (; path.size() > common + 1; path.pop_back()) nodes[path.back()].end = std::uint32_t(nodes.size());
    for (std::size_t k = common; k < text.size(); ++k) {
      path.push_back(std::uint32_t(nodes.size()));
      nodes.push_back({text[k], 0, 0});
    }
    if (nodes[path.back()].word == 0) nodes[path.back()].word = index + 1;
    previous = &text;
  }
  for (; !path.empty(); path.pop_back()) nodes[path.back()].end = std::uint32_t(nodes.size());

  append_u32_le(out, std::uint32_t(nodes.size()));
  for (const Node& n : nodes) {
    append_u32_le(out, std::uint32_t(n.letter));
    append_u32_le(out, n.end);
    append_u32_le(out, n.word);
  }
}

}  // namespace kiv::core
