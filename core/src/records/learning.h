// The learning records: the personal learning state (Learned, learned.json),
// what the weekly learning report has already covered (Shared, shared.json)
// and the report itself (Report), as texts. Their files are user files
// (core/src/platform/user_file.h), kept by the suggestion engine.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/src/base/json_fields.h"

namespace kiv::core {

struct Learned {
  std::unordered_map<std::string, uint32_t> words;
  std::unordered_map<std::string, uint32_t> pairs;
  std::unordered_map<std::string, uint32_t> new_words;
  bool seeded = false;

  bool operator==(const Learned&) const = default;
};

struct Shared {
  std::string week;  // ISO week, "%G-W%V"; any text is read
  std::unordered_set<std::string> words;
  std::unordered_set<std::string> pairs;  // each pair joined into one text

  bool operator==(const Shared&) const = default;
};

struct Report {
  std::string install_id;
  std::string platform;
  std::string version;
  std::string week;
  std::vector<std::string> words;
  std::vector<std::pair<std::string, std::string>> pairs;  // the two words apart

  bool operator==(const Report&) const = default;
};

// Inside one map a key given twice keeps its later count; a count outside
// 0..4294967295 or not an integer rejects the whole text.
Result<Learned> read_learned(std::string_view text);
// The file form: pretty-printed.
std::string write_learned(const Learned& learned);

Result<Shared> read_shared(std::string_view text);
// The file form: pretty-printed.
std::string write_shared(const Shared& shared);

// Every key is required.
Result<Report> read_report(std::string_view text);
std::string write_report(const Report& report);

// How much the personal store holds, for the companion program's page:
// {"newWords":N,"words":N}.
struct LearnedCounts {
  uint64_t new_words = 0;  // words counted as new at least twice
  uint64_t words = 0;

  bool operator==(const LearnedCounts&) const = default;
};
std::string write_learned_counts(const LearnedCounts& counts);

}  // namespace kiv::core

namespace kiv::core::json {

template <>
struct RecordTable<Learned> {
  static constexpr std::string_view kName = "Learned";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<Learned>> fields();
};

template <>
struct RecordTable<Shared> {
  static constexpr std::string_view kName = "Shared";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<Shared>> fields();
};

template <>
struct RecordTable<LearnedCounts> {
  static constexpr std::string_view kName = "LearnedCounts";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<LearnedCounts>> fields();
};

template <>
struct RecordTable<Report> {
  static constexpr std::string_view kName = "Report";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<Report>> fields();
};

}  // namespace kiv::core::json
