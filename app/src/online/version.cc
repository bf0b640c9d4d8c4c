/*
 * Splits version texts at full stops and either checks their form or compares them with
 * kOwnVersion. Comparing does not check the form first: malformed parts simply count as 0.
 */
#include "app/src/online/version.h"

#include <cstdint>
#include <algorithm>
#include <limits>
#include <vector>

namespace kiv::app {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Calls `each` with every piece of `text` split at ".", empty pieces too.
template <class F>
void for_each_piece(std::string_view text, F each) {
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    each(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return;
    start = dot + 1;
  }
}

template <class N>
N piece_value(std::string_view piece) {
  // Drops one "+" only, so "++1" still holds a non-digit and counts as 0.
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return 0;
  N value = 0;
  for (char c : piece) {
    if (!is_digit(c)) return 0;
    const N digit = static_cast<N>(c - '0');
    // Tests before multiplying, so `value` cannot wrap. With 32 bits, 429496729 followed by 6
    // exceeds (4294967295 - 6) / 10 = 429496728, and the whole part counts as 0.
    if (value > (std::numeric_limits<N>::max() - digit) / 10) return 0;
    value = static_cast<N>(value * 10 + digit);
  }
  return value;
}

template <class N>
bool newer_than_own(std::string_view text) {
  std::vector<N> mine, theirs;
  for_each_piece(kOwnVersion, [&](std::string_view p) { mine.push_back(piece_value<N>(p)); });
  for_each_piece(text, [&](std::string_view p) { theirs.push_back(piece_value<N>(p)); });
  const size_t n = std::max(mine.size(), theirs.size());
  for (size_t i = 0; i < n; ++i) {
    const N a = i < theirs.size() ? theirs[i] : 0;
    const N b = i < mine.size() ? mine[i] : 0;
    if (a != b) return a > b;
  }
  return false;
}

}  // namespace

bool is_valid_version(std::string_view text) {
  int pieces = 0;
  bool ok = true;
  for_each_piece(text, [&](std::string_view p) {
    ++pieces;
    // A lone "0" passes, while "01" and "00" do not. An empty piece, as in "1..2" or "1.2.", fails
    // here too.
    if (p.empty() || p.size() > 5 || (p.size() > 1 && p.front() == '0')) ok = false;
    for (char c : p) ok = ok && is_digit(c);
  });
  return ok && pieces >= 2 && pieces <= 4;
}

bool is_newer_version(std::string_view text) { return newer_than_own<uint64_t>(text); }

bool version_newer_than_own(std::string_view text) { return newer_than_own<uint32_t>(text); }

}  // namespace kiv::app
