/*
 * Checks the exact written form of the recent lists, the texts the reader takes or refuses, and
 * that a written record reads back equal.
 */
#include "core/src/records/recent.h"

#include <gtest/gtest.h>

namespace kiv::core {
namespace {

TEST(Recent, EmptyListsWriteBothKeysOneALine) {
  EXPECT_EQ(write_recent(Recent{}), "{\n  \"emoji\": [],\n  \"kaomoji\": []\n}");
}

// A one-element array fills emoji only, the unknown member "other" is skipped, and white space
// after the value is allowed.
TEST(Recent, AcceptedTexts) {
  struct Case {
    const char* text;
    Recent want;
  } cases[] = {
      {R"j({"kaomoji":["(^_^)"]})j", {{}, {"(^_^)"}}},
      {R"({"emoji":["😂","❤️"],"other":5})", {{"😂", "❤️"}, {}}},
      {R"([["😂"]])", {{"😂"}, {}}},
      {"[]\n ", {}},
  };
  for (const Case& c : cases) {
    auto got = read_recent(c.text);
    ASSERT_TRUE(got.ok()) << c.text << ": " << got.error().detail;
    EXPECT_EQ(*got, c.want) << c.text;
  }
}

// Three array values exceed the two fields, and text after the closing brace rejects the whole
// input.
TEST(Recent, RejectedTexts) {
  for (const char* text : {R"({"emoji":[],"emoji":[]})", R"({"emoji":[null]})", R"([[],[],[]])",
                           R"({"emoji":[]} x)", "\"emoji\""}) {
    EXPECT_FALSE(read_recent(text).ok()) << text;
  }
}

// The second kaomoji holds a backslash, so this also covers JSON escaping.
TEST(Recent, RoundTrip) {
  const Recent r{{"😂", "🇧🇩"}, {"(^_^)", "¯\\_(ツ)_/¯"}};
  auto back = read_recent(write_recent(r));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, r);
}

}  // namespace
}  // namespace kiv::core
