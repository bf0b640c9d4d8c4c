/*
 * Fixed word lists check both skeletons and the vowel test, including pairs such as "bhalo" and
 * "valo" that must meet in one skeleton.
 */
#include "core/src/text/skeleton.h"

#include <gtest/gtest.h>

namespace kiv::core {
namespace {

// In ব্যবহার the য-phala is skipped, so the two ব become neighbours and collapse to one b.
// Composed ড় gives r but ড with a separate nukta gives d, because this function does not
// normalise its input. Malformed bytes give nothing.
TEST(Skeleton, ConsonantSkeletons) {
  const std::pair<const char*, const char*> cases[] = {
      {"বাংলাদেশ", "bnlds"},
      {"ব্যবহার", "bhr"},             // য-phala leaves no class
      {"ব্\u200Cযবহার", "bjbhr"},     // a joiner between breaks the য-phala
      {"আমি", "m"},
      {"ও", ""},
      {"কক্ষ", "ks"},                  // runs collapse
      {"খুব", "kb"},
      {"ঋতু", "rt"},
      {"বৃষ্টি", "brst"},              // ৃ counts as r
      {"ঢাকা", "dk"},
      {"ব\u09DC", "br"},               // ড় (U+09DC) is r
      {"ব\u09A1\u09BC", "bd"},         // ড with a nukta is d
      {"সংবাদ", "snbd"},
      {"উৎসব", "tsb"},
      {"\u09DF", ""},
      {"abc ১২৩", ""},
      {"\xff\xfe", ""},
  };
  for (const auto& [text, skeleton] : cases) EXPECT_EQ(consonant_skeleton(text), skeleton) << text;
}

// An h is absorbed after b or t but stands alone after l or n. "xyz" gives "sj" since y has no
// class.
TEST(Skeleton, RomanSkeletons) {
  const std::pair<const char*, const char*> cases[] = {
      {"Bangladesh", "bnlds"}, {"lh", "lh"},         {"nh", "nh"},   {"aeiou", ""},
      {"Khub", "kb"},          {"bhalo", "bl"},      {"valo", "bl"}, {"ng", "n"},
      {"nga", "n"},            {"rhe", "r"},         {"xyz", "sj"},  {"qf", "kp"},
      {"kk", "k"},             {"b4d-3", "bd"},      {"", ""},       {"thth", "t"},
      {"chhatro", "chtr"},
  };
  for (const auto& [text, skeleton] : cases) EXPECT_EQ(roman_skeleton(text), skeleton) << text;
}

// ঋ agrees with "e" because the check asks only for some vowel, not the same one. An empty side
// counts as not starting with a vowel.
TEST(Skeleton, VowelStartAgrees) {
  struct Case {
    const char* roman;
    const char* word;
    bool agrees;
  };
  const Case cases[] = {
      {"ami", "আমি", true},  {"mi", "আমি", false}, {"", "মা", true},   {"Ami", "আমি", true},
      {"e", "ঋতু", true},    {"ami", "a", false},   {"a", "", false},  {"", "", true},
      {"u", "ৠ", true},     {"kh", "খুব", true},  {"y", "এ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vowel_start_agrees(c.roman, c.word), c.agrees) << c.roman << " " << c.word;
  }
}

}  // namespace
}  // namespace kiv::core
