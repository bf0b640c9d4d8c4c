// The automaton is built the usual way: each atom a state, alternation and
// '?' split states, every piece's loose ends patched to what follows. The
// patterns have no repetition beyond '?', so the states form a graph
// without cycles and a set of live states is all a search carries along.
#include "core/src/suggest/search_automaton.h"

#include <algorithm>
#include <utility>

#include "core/src/base/utf.h"

namespace kiv::core {
namespace {

using State = SearchAutomaton::State;

// Deeper groups than the rules ever write go to the regular expression.
constexpr int kMaxDepth = 100;

// A piece of the automaton: its first state and the loose ends (a state
// and which of its two outs) still to be joined to what follows.
struct Piece {
  std::uint32_t start = 0;
  std::vector<std::pair<std::uint32_t, bool>> ends;
};

class Parser {
 public:
  Parser(std::string_view pattern, std::vector<State>& states, std::vector<char32_t>& classes)
      : text_(pattern), states_(states), classes_(classes) {}

  // The whole pattern, or none when it is not of the forms taken.
  std::optional<Piece> pattern() {
    std::optional<Piece> p = alternation(0);
    if (!p || pos_ != text_.size()) return std::nullopt;
    return p;
  }

 private:
  std::uint32_t add(State s) {
    states_.push_back(s);
    return std::uint32_t(states_.size() - 1);
  }
  void join(const Piece& p, std::uint32_t to) {
    for (const auto& [s, second] : p.ends) (second ? states_[s].out1 : states_[s].out) = to;
  }
  Piece single(State s) {
    const std::uint32_t i = add(s);
    return {i, {{i, false}}};
  }

  std::optional<Piece> alternation(int depth) {
    std::optional<Piece> p = sequence(depth);
    while (p && pos_ < text_.size() && text_[pos_] == '|') {
      ++pos_;
      std::optional<Piece> q = sequence(depth);
      if (!q) return std::nullopt;
      State split{State::kSplit};
      split.out = p->start;
      split.out1 = q->start;
      Piece both{add(split), std::move(p->ends)};
      both.ends.insert(both.ends.end(), q->ends.begin(), q->ends.end());
      p = std::move(both);
    }
    return p;
  }

  std::optional<Piece> sequence(int depth) {
    std::optional<Piece> whole;
    while (pos_ < text_.size() && text_[pos_] != '|' && text_[pos_] != ')') {
      std::optional<Piece> a = atom(depth);
      if (!a) return std::nullopt;
      if (pos_ < text_.size() && text_[pos_] == '?') {
        ++pos_;
        State split{State::kSplit};
        split.out = a->start;
        const std::uint32_t s = add(split);
        a->ends.emplace_back(s, true);
        a->start = s;
      }
      if (whole) {
        join(*whole, a->start);
        whole->ends = std::move(a->ends);
      } else {
        whole = std::move(a);
      }
    }
    if (!whole) whole = single(State{State::kEmpty});
    return whole;
  }

  std::optional<Piece> atom(int depth) {
    const char c = text_[pos_];
    if (c == '(') {
      ++pos_;
      if (depth >= kMaxDepth || (pos_ < text_.size() && text_[pos_] == '?')) return std::nullopt;
      std::optional<Piece> inner = alternation(depth + 1);
      if (!inner || pos_ >= text_.size() || text_[pos_] != ')') return std::nullopt;
      ++pos_;
      return inner;
    }
    if (c == '[') return letter_class();
    // Operators and escapes beyond the taken forms, and control characters.
    if (std::string_view("?*+{}.^$\\[]").find(c) != std::string_view::npos ||
        static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      return std::nullopt;
    }
    State s{State::kLetter};
    s.letter = decode_utf8(text_, pos_);
    return single(s);
  }

  // "[...]" of plain characters: no ranges, negation, escapes or nested
  // brackets.
  std::optional<Piece> letter_class() {
    ++pos_;
    State s{State::kClass};
    s.class_at = std::uint32_t(classes_.size());
    while (pos_ < text_.size() && text_[pos_] != ']') {
      const char c = text_[pos_];
      if (c == '[' || c == '\\' || c == '-' || c == '^' || static_cast<unsigned char>(c) < 0x20) {
        return std::nullopt;
      }
      classes_.push_back(decode_utf8(text_, pos_));
    }
    if (pos_ >= text_.size()) return std::nullopt;
    ++pos_;
    s.class_size = std::uint32_t(classes_.size()) - s.class_at;
    if (s.class_size == 0) return std::nullopt;
    return single(s);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<State>& states_;
  std::vector<char32_t>& classes_;
};

}  // namespace

// The state sets of one search: sets are runs of a shared pool of letter
// and class states, each made by one step from the set before it.
class SearchAutomaton::Run {
 public:
  explicit Run(const SearchAutomaton& a) : a_(a), marks_(a.states_.size(), 0) {}

  // Appends to pool what `from` reaches through empty moves; whether that
  // includes the end of the pattern.
  bool reach(std::uint32_t from) {
    ++stamp_;
    return close(from);
  }
  // Appends to pool the set after pool[begin, end) takes the letter c.
  bool step(std::size_t begin, std::size_t end, char32_t c) {
    ++stamp_;
    bool match = false;
    for (std::size_t i = begin; i < end; ++i) {
      const State& s = a_.states_[pool[i]];
      if (a_.takes(s, c)) match |= close(s.out);
    }
    return match;
  }

  std::vector<std::uint32_t> pool;

 private:
  bool close(std::uint32_t from) {
    bool match = false;
    stack_.push_back(from);
    while (!stack_.empty()) {
      const std::uint32_t i = stack_.back();
      stack_.pop_back();
      if (marks_[i] == stamp_) continue;
      marks_[i] = stamp_;
      const State& s = a_.states_[i];
      switch (s.kind) {
        case State::kSplit:
          stack_.push_back(s.out1);
          stack_.push_back(s.out);
          break;
        case State::kEmpty:
          stack_.push_back(s.out);
          break;
        case State::kMatch:
          match = true;
          break;
        default:
          pool.push_back(i);
      }
    }
    return match;
  }

  const SearchAutomaton& a_;
  std::vector<std::uint32_t> marks_;
  std::vector<std::uint32_t> stack_;
  std::uint32_t stamp_ = 0;
};

std::optional<SearchAutomaton> SearchAutomaton::compile(std::string_view pattern) {
  if (pattern.size() > kMaxAutomatonPattern || !is_valid_utf8(pattern)) return std::nullopt;
  SearchAutomaton a;
  Parser parser(pattern, a.states_, a.classes_);
  const std::optional<Piece> whole = parser.pattern();
  if (!whole) return std::nullopt;
  a.states_.push_back(State{State::kMatch});
  const std::uint32_t match = std::uint32_t(a.states_.size() - 1);
  for (const auto& [s, second] : whole->ends) (second ? a.states_[s].out1 : a.states_[s].out) = match;
  a.start_ = whole->start;
  return a;
}

bool SearchAutomaton::takes(const State& s, char32_t c) const {
  if (s.kind == State::kLetter) return s.letter == c;
  const auto first = classes_.begin() + s.class_at;
  return s.kind == State::kClass && std::find(first, first + s.class_size, c) != first + s.class_size;
}

bool SearchAutomaton::matches(std::string_view word) const {
  if (!is_valid_utf8(word)) return false;
  Run run(*this);
  bool match = run.reach(start_);
  std::size_t begin = 0;
  for (std::size_t pos = 0; pos < word.size();) {
    const std::size_t end = run.pool.size();
    if (begin == end) return false;
    match = run.step(begin, end, decode_utf8(word, pos));
    begin = end;
  }
  return match;
}

void SearchAutomaton::for_each_match(const WordTree& tree, Reach reach,
                                     const std::function<void(std::uint32_t)>& found) const {
  if (tree.size() == 0) return;
  const auto report_below = [&](std::uint32_t node, std::uint32_t end) {
    for (std::uint32_t n = node + 1; n < end; ++n) {
      if (const auto w = tree.word(n)) found(*w);
    }
  };
  Run run(*this);
  const std::uint32_t root_end = tree.root_end();
  if (run.reach(start_)) {
    if (reach == Reach::kLonger) return report_below(0, root_end);
    if (const auto w = tree.word(0)) found(*w);
  }
  // A node whose children are still to be walked, with its state set.
  struct Open {
    std::uint32_t end;
    std::uint32_t next;
    std::size_t states_begin;
    std::size_t states_end;
  };
  std::vector<Open> open;
  if (!run.pool.empty()) open.push_back({root_end, 1, 0, run.pool.size()});
  while (!open.empty()) {
    Open& o = open.back();
    if (o.next >= o.end) {
      run.pool.resize(o.states_begin);
      open.pop_back();
      continue;
    }
    const std::uint32_t child = o.next;
    const std::uint32_t child_end = tree.subtree_end(child, o.end);
    o.next = child_end;
    const std::size_t begin = run.pool.size();
    const bool match = run.step(o.states_begin, o.states_end, tree.letter(child));
    if (match && reach == Reach::kLonger) {
      run.pool.resize(begin);
      report_below(child, child_end);
      continue;
    }
    if (match) {
      if (const auto w = tree.word(child)) found(*w);
    }
    if (run.pool.size() > begin && child + 1 < child_end) {
      open.push_back({child_end, child + 1, begin, run.pool.size()});
    } else {
      run.pool.resize(begin);
    }
  }
}

}  // namespace kiv::core
