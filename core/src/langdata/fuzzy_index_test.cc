/*
 * Tests lookups by skeleton on fixture data, the match between a stored index and one built in
 * memory, and the errors for damaged blobs. Ids are turned back into words so that the expected
 * lists can be read.
 */
#include "core/src/langdata/fuzzy_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/src/langdata/model.h"
#include "core/src/testing/blob_cases.h"
#include "core/src/testing/fixture_data.h"
#include "core/src/text/skeleton.h"

namespace kiv::core {
namespace {

std::vector<std::string> words_of(const Model& m, WordIdList ids) {
  std::vector<std::string> out;
  for (WordId id : ids) out.emplace_back(m.word(id));
  return out;
}

TEST(FuzzyIndex, FindsWordsBySkeletonMostFrequentFirst) {
  auto m = testing::fixture::model();
  ASSERT_TRUE(m);
  EXPECT_EQ(words_of(*m, fuzzy_word_ids(*m, "bnlds")),
            (std::vector<std::string>{"বাংলাদেশ", "বাংলাদেশে", "বাংলাদেশি"}));
  const auto kr = words_of(*m, fuzzy_word_ids(*m, roman_skeleton("kora")));
  ASSERT_FALSE(kr.empty());
  EXPECT_EQ(kr.front(), "করে");
  // An empty skeleton returns before the hash lookup, and keys match byte for byte, so capitals
  // find nothing.
  EXPECT_TRUE(fuzzy_word_ids(*m, "").empty());
  EXPECT_TRUE(fuzzy_word_ids(*m, "zzzz").empty());
  EXPECT_TRUE(fuzzy_word_ids(*m, "BNLDS").empty());
}

TEST(FuzzyIndex, ModelFilesBuildTheSameIndexOnFirstUse) {
  auto builtin = testing::fixture::model();
  ASSERT_TRUE(builtin);
  // from_bytes attaches no index, so the first lookup on this model builds one.
  auto file = Model::from_bytes(testing::fixture::blob("kivlm1.bin"));
  ASSERT_TRUE(file);
  auto stored = FuzzyIndex::view(testing::fixture::blob("kivfuz2.bin"));
  ASSERT_TRUE(stored);
  // Keeps the loop below from passing on an index with hardly any keys.
  ASSERT_GT(stored->key_count(), 100u);
  for (std::uint32_t k = 0; k < stored->key_count(); ++k) {
    const std::string_view key = stored->key(k);
    const WordIdList a = fuzzy_word_ids(*builtin, key);
    const WordIdList b = fuzzy_word_ids(*file, key);
    ASSERT_EQ(std::vector<WordId>(a.begin(), a.end()), std::vector<WordId>(b.begin(), b.end()))
        << key;
  }
  EXPECT_TRUE(stored->check(&*builtin));
}

TEST(FuzzyIndex, BadBlobsGiveErrors) {
  const std::vector<std::uint8_t>& blob = testing::fixture::blob("kivfuz2.bin");
  const auto with = [&](auto change) { return FuzzyIndex::view(testing::changed(blob, change)); };
  // The header is 8 bytes of magic, the key count at byte 8 and the slot count at byte 12. Byte 7
  // is the magic's closing zero; 1 << 20 is a power of two, so that case gets as far as the length
  // check; 0x10 in byte 10 asks for at least 1,048,576 keys.
  const testing::ErrorCase<FuzzyIndex> cases[] = {
      {"short", FuzzyIndex::view(Bytes(blob).first(15)), "shorter than its 16-byte header"},
      {"wrong magic", with([](auto& b) { b[7] = '2'; }), "expected magic"},
      {"truncated", FuzzyIndex::view(Bytes(blob).first(blob.size() - 1)), "word ids run past"},
      {"slot count not a power of two", with([](auto& b) { b[12] += 1; }), "not a power of two"},
      {"over-long slot count", with([](auto& b) { store_u32_le(b.data() + 12, 1u << 20); }), "slots run past"},
      {"more keys than slots", with([](auto& b) { b[10] = 0x10; }), "cannot fit"},
  };
  testing::expect_errors(cases);
}

}  // namespace
}  // namespace kiv::core
