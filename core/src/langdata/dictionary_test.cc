/*
 * Tests the dictionary reader against a stored blob: lookups by table name, word and model id, the
 * tree search, and the errors for damaged bytes. Damage to counts, starts or lengths must fail in
 * view, while damage inside the tree nodes must still view and fail only in check. The damage
 * cases edit a copy of the blob, and the helpers find the tree by counting back from the end,
 * because it is the last section.
 */
#include "core/src/langdata/dictionary.h"

#include <gtest/gtest.h>

#include "core/src/langdata/model.h"
#include "core/src/testing/blob_cases.h"
#include "core/src/testing/fixture_data.h"

namespace kiv::core {
namespace {

class FixtureDictionary : public ::testing::Test {
 protected:
  void SetUp() override {
    auto d = testing::fixture::dictionary();
    // A fatal failure here also skips the test body, so no test runs on an empty dictionary.
    ASSERT_TRUE(d) << d.error().detail;
    dict_ = *d;
  }
  Dictionary dict_;
};

TEST_F(FixtureDictionary, TablesByExactName) {
  ASSERT_EQ(dict_.table_count(), 47u);
  for (std::uint32_t i = 1; i < dict_.table_count(); ++i) {
    EXPECT_LT(dict_.table_name(i - 1), dict_.table_name(i));
  }
  const TableRange kh = dict_.table("kh");
  ASSERT_GT(kh.count, 1u);
  EXPECT_EQ(dict_.word(kh.first), "খুব");  // source order: খুব is listed first
  for (std::uint32_t i = kh.first; i < kh.first + kh.count; ++i) {
    EXPECT_EQ(dictionary_table_for(dict_.word(i)), "kh");
  }
  const TableRange khandatta = dict_.table("khandatta");
  ASSERT_EQ(khandatta.count, 1u);
  EXPECT_EQ(dict_.word(khandatta.first), "ৎ");
  const TableRange aa = dict_.table("aa");
  EXPECT_EQ(dict_.word(aa.first + aa.count - 1), "া");
  // Near misses: "khan" is a prefix of a real name, "khandattaa" extends one, and "K" differs only
  // in case.
  for (const char* name : {"x", "", "K", "khan", "khandattaa"}) {
    EXPECT_EQ(dict_.table(name), TableRange{}) << name;
  }
  EXPECT_EQ(dict_.word(dict_.word_count()), "");
}

TEST_F(FixtureDictionary, ModelIdsPointAtTheSameWord) {
  auto model = testing::fixture::model();
  ASSERT_TRUE(model);
  const TableRange d = dict_.table("d");
  std::uint32_t with_id = 0;
  for (std::uint32_t i = d.first; i < d.first + d.count; ++i) {
    const auto id = dict_.model_id(i);
    // For a word the model lacks both sides are empty, so this compares absence as well as ids.
    EXPECT_EQ(id, model->word_id(dict_.word(i))) << dict_.word(i);
    if (id) {
      EXPECT_EQ(model->word(*id), dict_.word(i));
    }
    with_id += id.has_value();
  }
  // Together these two bounds prove that the loop met both kinds of word, with and without an id.
  EXPECT_GT(with_id, 0u);
  EXPECT_LT(with_id, d.count);  // দেশপ্রেম is not in the model
  EXPECT_EQ(dict_.model_id(dict_.word_count()), std::nullopt);
  EXPECT_TRUE(dict_.check(&*model));
}

TEST(Dictionary, TableForAWord) {
  // Only the first letter decides, so ক্ষমা goes to "k". A vowel sign has a table only when it is
  // the whole word: "া" gives "aa" but "ার" gives none.
  const std::pair<const char*, const char*> cases[] = {
      {"কথা", "k"}, {"ক্ষমা", "k"}, {"আমি", "aa"}, {"া", "aa"}, {"ৃ", "rri"}, {"ঋতু", "rri"},
      {"\u09DC", "rr"}, {"\u09DF", "y"},   {"যদি", "z"},   {"ৎ", "khandatta"},
      {"ার", ""},  {"ং", ""},     {"abc", ""},    {"", ""},
  };
  for (const auto& [word, table] : cases) EXPECT_EQ(dictionary_table_for(word), table) << word;
}

// Where the word tree starts, and its size in bytes.
std::size_t tree_bytes(const std::vector<std::uint8_t>& blob) {
  // A 4-byte node count, then 12 bytes a node: 3 nodes take 40 bytes. The blob is viewed again on
  // each call and the result is not tested, so it must be one that views.
  return 4 + 12 * std::size_t(Dictionary::view(blob)->tree().size());
}
std::size_t tree_at(const std::vector<std::uint8_t>& blob) { return blob.size() - tree_bytes(blob); }
// Field f of node i of the tree.
std::uint8_t* node_field(std::vector<std::uint8_t>& b, std::uint32_t i, int f) {
  // Each node is three 4-byte fields: 0 the letter, 1 the end of its subtree, 2 its word, where 0
  // means none. Field 2 of node 1 is 4 + 12 + 8 = 24 bytes into the tree.
  return b.data() + tree_at(b) + 4 + 12 * std::size_t(i) + 4 * std::size_t(f);
}

TEST_F(FixtureDictionary, TheTreeFindsEveryWord) {
  for (std::uint32_t i = 0; i < dict_.word_count(); ++i) {
    EXPECT_EQ(dict_.tree().find(dict_.word(i)), i) << dict_.word(i);
  }
  // খু is only the start of a listed word and খুবই runs on past one; neither may match.
  for (const char* absent : {"", "খু", "খুবই", "x", "\xff"}) EXPECT_EQ(dict_.tree().find(absent), std::nullopt) << absent;
  EXPECT_TRUE(dict_.contains("kh", "খুব"));
  EXPECT_FALSE(dict_.contains("k", "খুব"));
  EXPECT_FALSE(dict_.contains("kh", "খু"));
}

// The full check finds each kind of fault in the tree; reads of a faulty
// tree stay inside it.
TEST(Dictionary, FaultyTreesFailTheCheck) {
  const std::vector<std::uint8_t>& blob = testing::fixture::blob("kivdict2.bin");
  // Parents come before their children, so the last node is a leaf; the swapped and missing cases
  // rely on it carrying a word.
  const std::uint32_t last = Dictionary::view(blob)->tree().size() - 1;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> blob;
    const char* message;
  } cases[] = {
      {"root short", testing::changed(blob, [](auto& b) { store_u32_le(node_field(b, 0, 1), 2); }),
       "root does not span"},
      {"subtree past its parent",
       testing::changed(blob, [&](auto& b) { store_u32_le(node_field(b, 1, 1), last + 2); }), "does not nest"},
      {"siblings out of order",
       testing::changed(blob, [&](auto& b) { store_u32_le(node_field(b, last, 0), 1); }), "ascending order"},
      {"word past the dictionary",
       testing::changed(blob, [&](auto& b) { store_u32_le(node_field(b, last, 2), 0xffffff); }),
       "past the dictionary"},
      {"words swapped", testing::changed(blob, [&](auto& b) {
         // Starts after the root and skips nodes that end no word, so that both nodes in the swap
         // carry one.
         std::uint32_t first = 1;
         while (load_u32_le(node_field(b, first, 2)) == 0) ++first;
         const std::uint32_t w = load_u32_le(node_field(b, first, 2));
         store_u32_le(node_field(b, first, 2), load_u32_le(node_field(b, last, 2)));
         store_u32_le(node_field(b, last, 2), w);
       }),
       "not the text of its path"},
      {"word missing", testing::changed(blob, [&](auto& b) { store_u32_le(node_field(b, last, 2), 0); }),
       "are not in it"},
      {"bytes after the tree", testing::changed(blob, [](auto& b) { b.push_back(0); }), "bytes follow"},
  };
  for (const Case& c : cases) {
    auto d = Dictionary::view(c.blob);
    ASSERT_TRUE(d) << c.name;
    const Status s = d->check(nullptr);
    ASSERT_FALSE(s) << c.name;
    EXPECT_NE(s.error().detail.find(c.message), std::string::npos) << c.name << ": " << s.error().detail;
  }
  // Every end pointing past the nodes: each node reads as a leaf.
  std::vector<std::uint8_t> wild = blob;
  for (std::uint32_t i = 0; i <= last; ++i) store_u32_le(node_field(wild, i, 1), 0xffffffff);
  auto d = Dictionary::view(wild);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->tree().root_end(), 1u);
  EXPECT_EQ(d->tree().find("খুব"), std::nullopt);
}

TEST(Dictionary, BadBlobsGiveErrors) {
  const std::vector<std::uint8_t>& blob = testing::fixture::blob("kivdict2.bin");
  const auto with = [&](auto change) { return Dictionary::view(testing::changed(blob, change)); };
  // The table count is the little-endian number at byte 8, so 0x40 in byte 11 asks for over a
  // billion tables. Cutting off one byte hits the tree.
  const testing::ErrorCase<Dictionary> cases[] = {
      {"short", Dictionary::view(Bytes(blob).first(11)), "shorter than its 12-byte header"},
      {"wrong magic", with([](auto& b) { b[0] = 'X'; }), "does not start with \"KIVDICT2\""},
      {"truncated", Dictionary::view(Bytes(blob).first(blob.size() - 1)), "nodes run past"},
      {"no word tree", Dictionary::view(Bytes(blob).first(blob.size() - tree_bytes(blob))),
       "node count runs past"},
      {"a tree without a root", with([&](auto& b) { store_u32_le(b.data() + tree_at(b), 0); }), "has no root"},
      {"over-long table count", with([](auto& b) { b[11] = 0x40; }), "table starts run past"},
      {"falling table starts", with([](auto& b) { store_u32_le(b.data() + 16, 0xffffff); }),
       "lies before"},
  };
  testing::expect_errors(cases);
}

}  // namespace
}  // namespace kiv::core
