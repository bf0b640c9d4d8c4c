// Phonetic rule documents: an ordered list of roman finds with their Bangla
// replacements, conditional replacements that look at the neighbouring
// input, and the vowel, consonant and case-sensitive letter sets. The
// engine reads them only from documents built into it; nothing writes one.
//
// Their array forms are strict: every position must be present, the
// optional ones included (as null).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/json_fields.h"
#include "core/src/base/result.h"

namespace kiv::core {

// One condition of a rule. `type` "suffix" looks after the found text, any
// other value before it. `scope` is "vowel", "consonant", "exact" or anything
// else (punctuation), with an optional leading "!" that negates it.
// `negative` negates too when it upper-cases to "TRUE" or "YES".
struct FileMatch {
  std::string type;
  std::string scope;
  std::optional<std::string> value;  // compared by the "exact" scope
  std::optional<std::string> negative;

  bool operator==(const FileMatch&) const = default;
};

// A conditional replacement: applies when all of its matches hold (an empty
// list always holds).
struct FileRule {
  std::vector<FileMatch> matches;
  std::string replace;

  bool operator==(const FileRule&) const = default;
};

struct FilePattern {
  std::string find;
  std::string replace;
  std::optional<std::vector<FileRule>> rules;  // absent or null: no rules

  bool operator==(const FilePattern&) const = default;
};

struct RuleFile {
  std::vector<FilePattern> patterns;  // in document order
  std::string vowel;                  // each UTF-16 unit is one member
  std::string consonant;
  std::string casesensitive;

  bool operator==(const RuleFile&) const = default;
};

// Reads one whole rule document; any error rejects it whole and names what
// is wrong and where.
Result<RuleFile> read_rule_file(std::string_view text);

}  // namespace kiv::core

namespace kiv::core::json {

template <>
struct RecordTable<FileMatch> {
  static constexpr std::string_view kName = "FileMatch";
  static constexpr bool kStrictArray = true;
  static std::span<const FieldDef<FileMatch>> fields();
};

template <>
struct RecordTable<FileRule> {
  static constexpr std::string_view kName = "FileRule";
  static constexpr bool kStrictArray = true;
  static std::span<const FieldDef<FileRule>> fields();
};

template <>
struct RecordTable<FilePattern> {
  static constexpr std::string_view kName = "FilePattern";
  static constexpr bool kStrictArray = true;
  static std::span<const FieldDef<FilePattern>> fields();
};

template <>
struct RecordTable<RuleFile> {
  static constexpr std::string_view kName = "RuleFile";
  static constexpr bool kStrictArray = true;
  static std::span<const FieldDef<RuleFile>> fields();
};

}  // namespace kiv::core::json
