/*
 * Reads a phonetic rule document into nested records: a RuleFile holds patterns, a pattern may
 * hold rules, and a rule holds matches. Each level has its own table below, whose row order is
 * also the order of its array form.
 */
#include "core/src/records/rule_file.h"

namespace kiv::core {

Result<RuleFile> read_rule_file(std::string_view text) { return json::read_text<RuleFile>(text); }

}  // namespace kiv::core

namespace kiv::core::json {

// An object may omit value and negative, but an array needs all four positions:
// ["prefix","vowel","a"] fails with "invalid length 3".
std::span<const FieldDef<FileMatch>> RecordTable<FileMatch>::fields() {
  static const FieldDef<FileMatch> k[] = {
      field<&FileMatch::type>("type", kRequired),
      field<&FileMatch::scope>("scope", kRequired),
      field<&FileMatch::value>("value"),
      field<&FileMatch::negative>("negative"),
  };
  return k;
}

std::span<const FieldDef<FileRule>> RecordTable<FileRule>::fields() {
  static const FieldDef<FileRule> k[] = {
      field<&FileRule::matches>("matches", kRequired),
      field<&FileRule::replace>("replace", kRequired),
  };
  return k;
}

// Missing or null rules leave the optional unset; ["a","b",null] reads, while ["k","x"] is
// rejected.
std::span<const FieldDef<FilePattern>> RecordTable<FilePattern>::fields() {
  static const FieldDef<FilePattern> k[] = {
      field<&FilePattern::find>("find", kRequired),
      field<&FilePattern::replace>("replace", kRequired),
      field<&FilePattern::rules>("rules"),
  };
  return k;
}

// The letter sets must be present but may be empty, as in "casesensitive":"".
std::span<const FieldDef<RuleFile>> RecordTable<RuleFile>::fields() {
  static const FieldDef<RuleFile> k[] = {
      field<&RuleFile::patterns>("patterns", kRequired),
      field<&RuleFile::vowel>("vowel", kRequired),
      field<&RuleFile::consonant>("consonant", kRequired),
      field<&RuleFile::casesensitive>("casesensitive", kRequired),
  };
  return k;
}

}  // namespace kiv::core::json
