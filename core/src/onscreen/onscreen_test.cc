/*
 * Pins down how a row text is split into keys, how keys are labelled and what the finished pages
 * and their JSON look like. The row tests feed small strings to parse_row and compare texts or
 * labels; the page tests build the pages afresh and look at their keys, sizes or written form.
 */
#include "core/src/onscreen/onscreen.h"

#include <gtest/gtest.h>

#include "core/src/base/utf.h"

namespace kiv::core {
namespace {

// Gives the first match, row by row, or null. The pointer goes into the page's own vectors, so the
// page must outlive it. Special keys all have an empty text and cannot be told apart this way.
const OnscreenKey* find_key(const OnscreenPage& page, std::string_view text) {
  for (const auto& keys : page.rows) {
    for (const OnscreenKey& k : keys) {
      if (k.text == text) return &k;
    }
  }
  return nullptr;
}

std::vector<std::string> texts(const std::vector<OnscreenKey>& keys) {
  std::vector<std::string> out;
  for (const OnscreenKey& k : keys) out.push_back(k.text);
  return out;
}

TEST(ParseRow, OnlySpacesSeparateAndEmptyPiecesMakeNoKey) {
  using Texts = std::vector<std::string>;
  EXPECT_EQ(texts(parse_row("")), Texts{});
  EXPECT_EQ(texts(parse_row(" ")), Texts{});
  EXPECT_EQ(texts(parse_row("   ")), Texts{});
  EXPECT_EQ(texts(parse_row(" \u0995  \u0996 ")), (Texts{"\u0995", "\u0996"}));
  EXPECT_EQ(texts(parse_row("\u0995\t\u0996")), Texts{"\u0995\t\u0996"});
  EXPECT_EQ(texts(parse_row("\u0995\u00A0\u0996 \u0997")), (Texts{"\u0995\u00A0\u0996", "\u0997"}));
  // A joiner, a sign and a plain letter all keep the default width and have no key name. The
  // range-for keeps the returned vector alive for the whole loop.
  for (const OnscreenKey& k : parse_row(" \u200C \u09BE  x ")) {
    EXPECT_EQ(k.width, 1.0f);
    EXPECT_FALSE(k.key);
  }
}

// Several cases sit right at the edge of a range: U+09BD and U+09CE are the neighbours of U+09BE
// to U+09CD and get no circle. U+0300 is a combining mark too, but outside the Bangla signs the
// rule knows, so it is shown as it is.
TEST(ParseRow, LabelRule) {
  struct Case {
    std::string piece;
    std::string label;
  } cases[] = {
      {"\u200C", "ZWNJ"},
      {"\u200D", "ZWJ"},
      {"\u200C\u0995", "\u200C\u0995"},  // a joiner that goes on is shown as it is
      {"\u09BE", "\u25CC\u09BE"},
      {"\u09CD\u09AF", "\u25CC\u09CD\u09AF"},
      {"\u0981", "\u25CC\u0981"},
      {"\u0983", "\u25CC\u0983"},
      {"\u09C5", "\u25CC\u09C5"},  // unassigned, inside the vowel-sign range
      {"\u09CA", "\u25CC\u09CA"},
      {"\u09D7", "\u25CC\u09D7"},
      {"\u09E3", "\u25CC\u09E3"},
      {"\u09BD", "\u09BD"},
      {"\u09CE", "\u09CE"},
      {"\u09FE", "\u09FE"},
      {"\u0300", "\u0300"},
      {"\u09A1\u09BC", "\u09A1\u09BC"},  // only the first code point counts
      {"\u0995\u09CD\u09B7", "\u0995\u09CD\u09B7"},
  };
  for (const Case& c : cases) {
    const auto keys = parse_row(c.piece);
    // Must abort on failure, because keys[0] is read next. It also shows that a piece of several
    // code points stays one key.
    ASSERT_EQ(keys.size(), 1u) << c.piece;
    EXPECT_EQ(keys[0].label, c.label) << c.piece;
    EXPECT_EQ(keys[0].text, c.piece);
  }
}

TEST(OnscreenPages, SixPagesInOrderWithTheirRows) {
  const auto pages = onscreen_pages();
  // Ids and row sizes are folded into one string, so a single comparison covers page order, number
  // of rows and row lengths: rows of 10 and 11 keys give "vowels(10 11 )".
  std::string ids;
  for (const auto& p : pages) {
    ids += p.id + "(";
    for (const auto& keys : p.rows) ids += std::to_string(keys.size()) + " ";
    ids += ")";
  }
  EXPECT_EQ(ids, "consonants(8 8 8 8 8 )vowels(10 11 )conjuncts(7 6 )digits(10 6 )extra(9 8 )keys(4 )");
}

TEST(OnscreenPages, Labels) {
  const auto pages = onscreen_pages();
  struct Case {
    size_t page;
    std::string text;
    std::string label;
  } cases[] = {
      {0, "ক", "ক"},
      {0, "ং", "\u25CCং"},
      {0, "ঃ", "\u25CCঃ"},
      {0, "্", "\u25CC্"},
      {0, "\u09A1\u09BC", "\u09A1\u09BC"},
      {1, "\u09BE", "\u25CC\u09BE"},
      {1, "\u09CB", "\u25CC\u09CB"},
      {1, "অ", "অ"},
      {2, "্য", "\u25CC্য"},
      {2, "ক্ষ", "ক্ষ"},
      {3, "\u200D", "ZWJ"},
      {3, "\u200C", "ZWNJ"},
      {4, "\u09BC", "\u25CC\u09BC"},
      {4, "\u09E2", "\u25CC\u09E2"},
      {4, "ঽ", "ঽ"},
  };
  for (const Case& c : cases) {
    const OnscreenKey* k = find_key(pages[c.page], c.text);
    ASSERT_NE(k, nullptr) << c.text;
    EXPECT_EQ(k->label, c.label) << c.text;
    EXPECT_FALSE(k->key);
  }
  // Every character key types a single piece of Bangla or a joiner.
  for (size_t p = 0; p < 5; ++p) {
    // Page 5 is left out of this loop because its special keys have an empty text.
    for (const auto& keys : pages[p].rows) {
      for (const OnscreenKey& k : keys) EXPECT_TRUE(!k.text.empty() && k.text.find(' ') == std::string::npos);
    }
  }
}

TEST(OnscreenPages, JsonForm) {
  const std::string json = onscreen_pages_json(onscreen_pages());
  // With position 0, rfind can match only at the very start, which makes this a prefix test.
  EXPECT_EQ(json.rfind(R"([{"id":"consonants","title":"Consonants","rows":[[{"label":"ক","text":"ক","width":1.0},)", 0),
            0u);
  EXPECT_NE(json.find(R"({"label":"Space","text":"","key":"space","width":5.0})"), std::string::npos);
  EXPECT_NE(json.find(R"({"label":"Tab","text":"","key":"tab","width":1.5})"), std::string::npos);
  EXPECT_NE(json.find("{\"label\":\"ZWJ\",\"text\":\"\u200D\",\"width\":1.0}"), std::string::npos);
  // These three characters close the last page's rows, the page itself and the array.
  EXPECT_EQ(json.substr(json.size() - 3), "]}]");
}

}  // namespace
}  // namespace kiv::core
