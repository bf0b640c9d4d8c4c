#include "core/src/langdata/dictionary.h"

#include <gtest/gtest.h>

#include "core/src/langdata/model.h"
#include "core/src/testing/blob_testing.h"
#include "core/src/testing/fixture_data.h"

namespace kiv::core {
namespace {

class FixtureDictionary : public ::testing::Test {
 protected:
  void SetUp() override {
    auto d = fixture::dictionary();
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
  for (const char* name : {"x", "", "K", "khan", "khandattaa"}) {
    EXPECT_EQ(dict_.table(name), TableRange{}) << name;
  }
  EXPECT_EQ(dict_.word(dict_.word_count()), "");
}

TEST_F(FixtureDictionary, ModelIdsPointAtTheSameWord) {
  auto model = fixture::model();
  ASSERT_TRUE(model);
  const TableRange d = dict_.table("d");
  std::uint32_t with_id = 0;
  for (std::uint32_t i = d.first; i < d.first + d.count; ++i) {
    const auto id = dict_.model_id(i);
    EXPECT_EQ(id, model->word_id(dict_.word(i))) << dict_.word(i);
    if (id) {
      EXPECT_EQ(model->word(*id), dict_.word(i));
    }
    with_id += id.has_value();
  }
  EXPECT_GT(with_id, 0u);
  EXPECT_LT(with_id, d.count);  // দেশপ্রেম is not in the model
  EXPECT_EQ(dict_.model_id(dict_.word_count()), std::nullopt);
  EXPECT_TRUE(dict_.check(&*model));
}

TEST(Dictionary, TableForAWord) {
  const std::pair<const char*, const char*> cases[] = {
      {"কথা", "k"}, {"ক্ষমা", "k"}, {"আমি", "aa"}, {"া", "aa"}, {"ৃ", "rri"}, {"ঋতু", "rri"},
      {"\u09DC", "rr"}, {"\u09DF", "y"},   {"যদি", "z"},   {"ৎ", "khandatta"},
      {"ার", ""},  {"ং", ""},     {"abc", ""},    {"", ""},
  };
  for (const auto& [word, table] : cases) EXPECT_EQ(dictionary_table_for(word), table) << word;
}

TEST(Dictionary, BadBlobsGiveErrors) {
  const std::vector<std::uint8_t>& blob = fixture::blob("kivdict2.bin");
  const auto with = [&](auto change) { return Dictionary::view(testing::changed(blob, change)); };
  const testing::ErrorCase<Dictionary> cases[] = {
      {"short", Dictionary::view(Bytes(blob).first(11)), "shorter than its 12-byte header"},
      {"wrong magic", with([](auto& b) { b[0] = 'X'; }), "does not start with \"KIVDICT2\""},
      {"truncated", Dictionary::view(Bytes(blob).first(blob.size() - 1)), "model ids run past"},
      {"over-long table count", with([](auto& b) { b[11] = 0x40; }), "table starts run past"},
      {"falling table starts", with([](auto& b) { store_u32_le(b.data() + 16, 0xffffff); }),
       "lies before"},
  };
  testing::expect_errors(cases);
}

}  // namespace
}  // namespace kiv::core
