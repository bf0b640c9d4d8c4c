/*
 * Checks that spell options fall back to on, both one by one when missing and all together when
 * the text does not read. It also pins the compact JSON of a commit record.
 */
#include "core/src/records/spell_options.h"

#include <gtest/gtest.h>

#include "core/src/records/commit_record.h"

namespace kiv::core {
namespace {

TEST(SpellOptions, MissingOptionsAreOn) {
  // The expected values follow the member order: single, numbers, assamese, ancient. [false,false]
  // therefore turns off only the first two.
  struct Case {
    const char* text;
    SpellOptions expected;
  } cases[] = {
      {"{}", {}},
      {"[]", {}},
      {R"({"ignoreSingle":false})", {false, true, true, true}},
      {R"([false,false])", {false, false, true, true}},
      {R"({"ignoreAncient":false,"other":[1]})", {true, true, true, false}},
  };
  for (const auto& c : cases) {
    auto o = read_spell_options(c.text);
    ASSERT_TRUE(o.ok()) << c.text;
    EXPECT_EQ(*o, c.expected) << c.text;
  }
}

TEST(SpellOptions, UnreadableTextGivesEveryOptionOn) {
  // Five elements are one too many, 0 is no boolean, and a repeated key fails even when both
  // values agree.
  for (const char* bad : {"", "[false,false,false,false,false]", R"({"ignoreSingle":0})",
                          R"({"ignoreSingle":false,"ignoreSingle":false})", "null",
                          R"({"ignoreNumbers":null})"}) {
    EXPECT_FALSE(read_spell_options(bad).ok()) << bad;
    EXPECT_EQ(read_spell_options_or_default(bad), SpellOptions{}) << bad;
  }
}

TEST(CommitRecord, CompactInKeyOrder) {
  EXPECT_EQ(write_commit_record({"আমি", "আমি", true}),
            R"({"word":"আমি","phonetic":"আমি","pickedByUser":true})");
  // Quotes inside a word are escaped; an empty string is still written.
  EXPECT_EQ(write_commit_record({"\"a\"", "", false}),
            R"({"word":"\"a\"","phonetic":"","pickedByUser":false})");
}

}  // namespace
}  // namespace kiv::core
