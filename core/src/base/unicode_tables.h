// The tables behind unicode.cc, generated at build time by unicode_tables.py
// from the Unicode data files (Debian's unicode-data). Every array is sorted
// by code point.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kiv::core::unicode_tables {

// A code point whose full case mapping is not itself: up to three code
// points, the unused ones 0.
struct CaseMapping {
  char32_t from;
  char32_t to[3];
};

struct Range {
  char32_t first;
  char32_t last;
};

// The category of every code point from `start` to the next run's start;
// the values are those of GeneralCategory.
struct CategoryRun {
  char32_t start;
  std::uint8_t category;
};

extern const char kVersion[];
extern const CaseMapping kLower[];
extern const std::size_t kLowerCount;
extern const CaseMapping kUpper[];
extern const std::size_t kUpperCount;
extern const Range kAlphabetic[];
extern const std::size_t kAlphabeticCount;
extern const Range kCased[];
extern const std::size_t kCasedCount;
extern const Range kCaseIgnorable[];
extern const std::size_t kCaseIgnorableCount;
extern const CategoryRun kCategories[];
extern const std::size_t kCategoriesCount;

}  // namespace kiv::core::unicode_tables
