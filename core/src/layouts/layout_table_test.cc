/*
 * Checks the built-in table and the character lookup against fixed expectations: layout order, key
 * counts, absent planes, the JSON form and sample texts. Two helpers reach the process-wide table,
 * one to find a layout and one to fetch a text from it, while the failure and empty-text cases
 * build their input in place.
 */
#include "core/src/layouts/layout_table.h"

#include <gtest/gtest.h>

#include "core/src/base/utf.h"

namespace kiv::core {
namespace {

// The id must be in the table: EXPECT_NE records a failure but goes on, and the pointer is
// dereferenced next.
const Layout& layout(std::string_view id) {
  const Layout* l = layout_table().find(id);
  EXPECT_NE(l, nullptr) << id;
  return *l;
}

// A missing text becomes a marker string, so the case table can expect absence with an ordinary
// comparison.
std::string out(std::string_view id, char32_t ch, bool alt_gr = false) {
  const auto text = layout_output(layout(id), ch, alt_gr);
  return text ? std::string(*text) : "<none>";
}

TEST(LayoutTable, FiveDocumentsInOrderEachWithTheFortySevenKeys) {
  const auto all = layout_table().all();
  // A wrong count has to stop the test here, since the loop indexes `ids` with i and the checks
  // after it read all[3] and all[4].
  ASSERT_EQ(all.size(), 5u);
  const char* ids[] = {"probhat", "national-jatiya", "munir-optima", "kiv-easy", "bornona"};
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].id, ids[i]);
    EXPECT_EQ(all[i].keys.size(), 47u) << ids[i];
    for (const auto& [name, states] : all[i].keys) {
      EXPECT_TRUE(name.size() == 1 || name.starts_with("OEM") || name == "MINUS" ||
                  name == "PLUS" || name == "COMMA" || name == "PERIOD")
          << name;
      // Indexes 2 and 4 are munir-optima and bornona.
      if (i == 2 || i == 4) {
        EXPECT_FALSE(states.shift_alt_gr) << ids[i] << " " << name;
      }
      if (i == 4) {
        EXPECT_FALSE(states.alt_gr) << name;
      }
    }
  }
  EXPECT_EQ(all[4].comment.find("\n\n") != std::string::npos, true);
  EXPECT_EQ(all[3].comment, "");
  EXPECT_EQ(layout_table().find("phonetic"), nullptr);
  EXPECT_EQ(layout_table().find("Probhat"), nullptr);
}

TEST(LayoutTable, JsonListStartsWithProbhatAndWritesEveryPlane) {
  const std::string json = layout_table().json();
  EXPECT_EQ(json.rfind(R"([{"id":"probhat","name":"Probhat","version":"1.0",)", 0), 0u);
  EXPECT_NE(json.find(R"("K":{"normal":"ক","shift":"খ","altGr":null,"shiftAltGr":null})"),
            std::string::npos);
  // Reading the text back and comparing whole layouts finds a value lost in writing that the two
  // substring checks above would miss.
  auto back = json::read_text<std::vector<Layout>>(json);
  ASSERT_TRUE(back.ok());
  EXPECT_TRUE(std::equal(back->begin(), back->end(), layout_table().all().begin(),
                         layout_table().all().end()));
}

TEST(LayoutTable, ADocumentThatDoesNotParseFailsTheTable) {
  // The first document parses in the built-in table, so the failure comes from the second and
  // shows that a good start yields no partial table.
  const std::string_view docs[] = {builtin_layout_documents()[0], R"({"id":"x"})"};
  EXPECT_FALSE(LayoutTable::parse(docs).ok());
}

TEST(LayoutOutput, Examples) {
  struct Case {
    const char* layout;
    char32_t ch;
    bool alt_gr;
    std::string want;
  } cases[] = {
      {"probhat", 'K', false, "খ"},
      {"probhat", 'k', false, "ক"},
      {"probhat", 'k', true, "<none>"},  // no fall-back to the normal plane
      {"probhat", ')', true, "৹"},
      {"probhat", ' ', false, "<none>"},
      {"probhat", U'ক', false, "<none>"},
      {"national-jatiya", '`', false, "\u200C"},
      {"national-jatiya", '`', true, "\u200C"},
      {"national-jatiya", '~', false, "\u200D"},
      {"national-jatiya", '~', true, "\u200D"},
      {"national-jatiya", '\\', false, "\\"},
      {"munir-optima", 'R', false, "ক্ষ"},
      {"munir-optima", 'E', false, "\uF0B4"},
      {"kiv-easy", '@', false, "ঁ"},
      {"kiv-easy", '^', false, "ঃ"},
      {"bornona", '@', false, "ঁ"},
      {"bornona", '^', false, "ঃ"},
      {"bornona", 'k', true, "<none>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(out(c.layout, c.ch, c.alt_gr), c.want)
        << c.layout << " " << utf32_to_utf8(std::u32string(1, c.ch)) << " altGr " << c.alt_gr;
  }
}

TEST(LayoutOutput, EmptyTextAndUnknownKeyGiveNothing) {
  // Key A has an empty text and `c` has no entry, two different ways to get nothing. Key B is
  // written as an array, whose first element is the normal plane.
  auto l = read_layout(R"({"id":"t","name":"T","keys":{"A":{"normal":""},"B":["b"]}})");
  ASSERT_TRUE(l.ok());
  EXPECT_FALSE(layout_output(*l, 'a', false));
  EXPECT_FALSE(layout_output(*l, 'c', false));
  EXPECT_EQ(layout_output(*l, 'b', false), "b");
}

}  // namespace
}  // namespace kiv::core
