/*
 * Answers case and property questions by binary search in sorted tables, and cases whole strings
 * on top of those lookups. Both casing functions share map_case, which decodes one sequence at a
 * time, writes the mapping if the table has one and otherwise copies the bytes. Only the
 * lowercasing of capital sigma looks at the surrounding text. No state is kept between calls.
 */
#include "core/src/base/unicode.h"

#include <algorithm>

#include "core/src/base/unicode_tables.h"
#include "core/src/base/utf.h"

namespace kiv::core {

namespace {

namespace tables = unicode_tables;

// Finds the first range that starts after `c`; only the range before it can hold `c`. There is
// none when `c` lies below the first range or the table is empty. This relies on ranges that are
// sorted and do not overlap.
bool in_ranges(const tables::Range* ranges, std::size_t count, char32_t c) {
  const tables::Range* end = ranges + count;
  const tables::Range* it =
      std::upper_bound(ranges, end, c, [](char32_t v, const tables::Range& r) { return v < r.first; });
  return it != ranges && c <= (it - 1)->last;
}

const tables::CaseMapping* find_mapping(const tables::CaseMapping* table, std::size_t count,
                                        char32_t c) {
  const tables::CaseMapping* end = table + count;
  const tables::CaseMapping* it = std::lower_bound(
      table, end, c, [](const tables::CaseMapping& m, char32_t v) { return m.from < v; });
  return it != end && it->from == c ? it : nullptr;
}

// Decodes the well-formed UTF-8 sequence at `pos` into `c` and gives its
// length; 0 for ill-formed bytes.
std::size_t decode_at(std::string_view text, std::size_t pos, char32_t& c) {
  std::size_t next = pos;
  c = decode_utf8(text, next);
  // A decoding failure advances one byte; U+FFFD itself is three.
  if (c == 0xFFFD && next - pos != 3) return 0;
  return next - pos;
}

bool is_cased(char32_t c) { return in_ranges(tables::kCased, tables::kCasedCount, c); }
bool is_case_ignorable(char32_t c) {
  return in_ranges(tables::kCaseIgnorable, tables::kCaseIgnorableCount, c);
}

// Whether a cased letter follows (`forward`) or precedes the code points
// around a capital sigma, skipping case-ignorable ones: the Final_Sigma
// context. A code point that is both counts as ignorable, and ill-formed
// bytes end the search.
bool cased_letter_beside(std::string_view text, std::size_t start, std::size_t end, bool forward) {
  if (forward) {
    for (std::size_t pos = end; pos < text.size();) {
      char32_t c = 0;
      const std::size_t n = decode_at(text, pos, c);
      if (n == 0) return false;
      if (!is_case_ignorable(c)) return is_cased(c);
      pos += n;
    }
    return false;
  }
  for (std::size_t pos = start; pos > 0;) {
    std::size_t begin = pos - 1;
    // Steps back over at most three continuation bytes, the longest tail a sequence can have.
    while (begin > 0 && pos - begin < 4 && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) {
      --begin;
    }
    char32_t c = 0;
    // The sequence must end exactly at `pos`. For 41 80, `begin` reaches the 41, which decodes to
    // length 1 while the distance is 2, so the stray 80 ends the search.
    if (decode_at(text, begin, c) != pos - begin) return false;
    if (!is_case_ignorable(c)) return is_cased(c);
    pos = begin;
  }
  return false;
}

std::string map_case(std::string_view text, const tables::CaseMapping* table, std::size_t count,
                     bool lower) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c = 0;
    const std::size_t n = decode_at(text, pos, c);
    if (n == 0) {
      // Only one byte is copied before decoding starts again, so a valid sequence right after a
      // bad byte is still mapped.
      out.push_back(text[pos++]);
      continue;
    }
    // Tested before the table, which knows no context. In ΑΣ the sigma becomes final; a sigma on
    // its own has no cased letter before it and takes the table's mapping.
    if (lower && c == 0x03A3 && cased_letter_beside(text, pos, pos + n, false) &&
        !cased_letter_beside(text, pos, pos + n, true)) {
      append_utf8(out, 0x03C2);
    } else if (const tables::CaseMapping* m = find_mapping(table, count, c)) {
      for (char32_t to : m->to) {
        if (to != 0) append_utf8(out, to);
      }
    } else {
      out.append(text.substr(pos, n));
    }
    pos += n;
  }
  return out;
}

}  // namespace

std::string to_lower_full(std::string_view text) {
  return map_case(text, tables::kLower, tables::kLowerCount, true);
}

std::string to_upper_full(std::string_view text) {
  return map_case(text, tables::kUpper, tables::kUpperCount, false);
}

bool is_alphabetic(char32_t c) { return in_ranges(tables::kAlphabetic, tables::kAlphabeticCount, c); }

bool is_uppercase_letter(char32_t c) { return general_category(c) == GeneralCategory::kUppercaseLetter; }

GeneralCategory general_category(char32_t c) {
  // The last run has no end of its own and would otherwise claim these values.
  if (c > 0x10FFFF) return GeneralCategory::kUnassigned;
  const tables::CategoryRun* end = tables::kCategories + tables::kCategoriesCount;
  const tables::CategoryRun* it = std::upper_bound(
      tables::kCategories, end, c, [](char32_t v, const tables::CategoryRun& r) { return v < r.start; });
  // Stepping back is valid because the first run has to start at 0, so the search never returns
  // the start of the table.
  return static_cast<GeneralCategory>((it - 1)->category);
}

std::string_view unicode_version() { return tables::kVersion; }

}  // namespace kiv::core
