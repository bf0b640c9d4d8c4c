/*
 * Fixes which layout texts are accepted and what record each one gives. The tests parse literals
 * with read_layout and look at the result; the first also sends the record through write_layouts,
 * which pins the member order and the null written for an unset plane.
 */
#include "core/src/records/layout.h"

#include <gtest/gtest.h>

namespace kiv::core {
namespace {

TEST(Layout, MissingTextsReadEmptyAndWriteBackAsEmptyMembers) {
  auto layout = read_layout(R"({"id":"t","name":"Test","keys":{"K":{"normal":"ক"}}})");
  ASSERT_TRUE(layout.ok()) << layout.error().detail;
  EXPECT_EQ(layout->version, "");
  EXPECT_EQ(layout->developer, "");
  EXPECT_EQ(layout->comment, "");
  EXPECT_EQ(write_layouts({*layout}),
            R"([{"id":"t","name":"Test","version":"","developer":"","comment":"",)"
            R"("keys":{"K":{"normal":"ক","shift":null,"altGr":null,"shiftAltGr":null}}}])");
}

// The keys arrive as D, OEM1, K, COMMA, K, P and come out sorted because they live in a std::map.
// A two-value array fills normal and shift and leaves the two AltGr planes unset.
TEST(Layout, KeysAreWrittenInByteOrderAndARepeatedKeyKeepsTheLaterValue) {
  auto layout = read_layout(
      R"({"id":"t","name":"T","keys":{"D":["d"],"OEM1":[],"K":["x"],"COMMA":[],"K":["ক","খ"],"P":[]}})");
  ASSERT_TRUE(layout.ok()) << layout.error().detail;
  const KeyStates& k = layout->keys.at("K");
  EXPECT_EQ(k, (KeyStates{"ক", "খ", std::nullopt, std::nullopt}));
  std::string order;
  for (const auto& [name, states] : layout->keys) order += name + " ";
  EXPECT_EQ(order, "COMMA D K OEM1 P ");
}

// Five values lack the required keys and seven are one too many. The inner plane array may be
// short: [null,"অ"] leaves normal unset, fills shift and gives nothing to the last two planes.
TEST(Layout, ArrayFormNeedsAllSixValues) {
  EXPECT_FALSE(read_layout(R"(["t","T","1","d","c"])").ok());
  EXPECT_FALSE(read_layout(R"(["t","T","1","d","c",{},7])").ok());
  auto six = read_layout(R"(["t","T","1","d","c",{"A":[null,"অ"]}])");
  ASSERT_TRUE(six.ok()) << six.error().detail;
  EXPECT_EQ(six->keys.at("A").shift, "অ");
  EXPECT_FALSE(six->keys.at("A").normal);
}

// A repeated record field is an error, at the top level and inside one key's planes, although a
// repeated name inside the keys map is accepted.
TEST(Layout, RejectedTexts) {
  const char* cases[] = {
      R"({"name":"T","keys":{}})",                           // id missing
      R"({"id":"t","name":"T"})",                            // keys missing
      R"({"id":"t","name":"T","keys":{},"version":1})",      // version is not text
      R"({"id":"t","name":"T","keys":{},"comment":null})",   // null is not text
      R"({"id":"t","id":"u","name":"T","keys":{}})",         // field given twice
      R"({"id":"t","name":"T","keys":[]})",                  // keys must be an object
      R"({"id":"t","name":"T","keys":{"A":["a","b","c","d","e"]}})",  // a fifth plane
      R"({"id":"t","name":"T","keys":{"A":{"normal":"a","normal":"b"}}})",
      R"({"id":"t","name":"T","keys":{"A":"a"}})",
      R"("probhat")",
  };
  for (const char* text : cases) EXPECT_FALSE(read_layout(text).ok()) << text;
}

// The unknown members "extra" and "x" do not stop the read. An empty text stays distinct from an
// unset plane, and a key with no planes still gets its entry.
TEST(Layout, EmptyTextAndUnknownMembersAreKept) {
  auto layout = read_layout(
      R"({"id":"t","name":"T","extra":[1,{"x":2}],"keys":{"A":{"normal":"","x":1},"WEIRD":{}}})");
  ASSERT_TRUE(layout.ok()) << layout.error().detail;
  EXPECT_EQ(layout->keys.at("A").normal, "");
  EXPECT_TRUE(layout->keys.contains("WEIRD"));
}

}  // namespace
}  // namespace kiv::core
