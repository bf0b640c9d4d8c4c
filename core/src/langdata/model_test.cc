#include "core/src/langdata/model.h"

#include <gtest/gtest.h>

#include "core/src/testing/scratch_folder.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/src/langdata/model_writer.h"
#include "core/src/langdata/word_hash.h"
#include "core/src/testing/blob_cases.h"
#include "core/src/testing/fixture_data.h"

namespace kiv::core {
namespace {

using Row = std::vector<Packed>;

Row entries(PackedRow row) { return Row(row.begin(), row.end()); }

// A hand-made model: <s>, then আমি তুমি সে বই, with rows that exercise each
// step of the back-off.
ModelTables small_tables() {
  ModelTables t;
  t.words = {"<s>", "আমি", "তুমি", "সে", "বই"};
  t.unigram_costs = {60, 40, 44, 50, 60};
  t.bigram_rows = {
      {{1, 3}, {2, 9}},          // <s>: আমি তুমি
      {{2, 10}, {3, 12}},        // আমি: তুমি সে
      {{0, 1}, {3, 20}, {4, 30}},  // তুমি: <s> (never offered) সে বই
  };
  t.trigrams = {
      {0, 1, {{3, 10}, {2, 11}}},  // <s> আমি: সে তুমি
      {1, 2, {{4, 5}, {3, 16}}},   // আমি তুমি: বই সে
  };
  t.roman = {{"ami", {{1, 255}}}, {"se", {{3, 170}, {3, 85}}}, {"tumi", {{2, 255}}}};
  return t;
}

std::vector<std::uint8_t> small_blob() { return write_model(small_tables()).value(); }

TEST(WordHash, MatchesTheDescribedHash) {
  struct Case {
    const char* text;
    std::uint64_t d;
  };
  // Computed apart from this code: 8-byte chunks, the last padded with
  // zeros, a text of exactly 8 bytes without a padded chunk.
  const Case cases[] = {
      {"", 0},
      {"<s>", 0x3e365ea51aa049abULL},
      {"abcdefgh", 0x5ee5339fbeb53d9fULL},
      {"abcdefghi", 0x1104814a82645aecULL},
      {"আমি", 0x5bda54c17be8cf5bULL},
      {"bnlds", 0x34a00f08563472a5ULL},
  };
  for (const Case& c : cases) {
    const WordHash h = word_hash(c.text);
    EXPECT_EQ(h.d, c.d) << c.text;
    EXPECT_EQ(h.check(), std::uint32_t(c.d >> 32)) << c.text;
    EXPECT_EQ(h.home(0x80000), std::uint32_t(c.d & 0x7ffff)) << c.text;
  }
}

TEST(Model, FixtureWordsRoundTripThroughTheIndexAndTheWordMap) {
  auto indexed = testing::fixture::model();
  ASSERT_TRUE(indexed) << indexed.error().detail;
  auto mapped = Model::from_bytes(testing::fixture::blob("kivlm1.bin"));
  ASSERT_TRUE(mapped);
  ASSERT_GT(indexed->vocabulary_size(), 200u);
  for (const Model* m : {&*indexed, &*mapped}) {
    for (WordId i = 0; i < m->vocabulary_size(); ++i) {
      ASSERT_EQ(m->word_id(m->word(i)), i) << m->word(i);
    }
    EXPECT_EQ(m->word_id("<s>"), 0u);
    EXPECT_EQ(m->word_id(""), std::nullopt);
    EXPECT_EQ(m->word_id("অজানা"), std::nullopt);
    EXPECT_EQ(m->word(m->vocabulary_size()), "");
  }
  EXPECT_TRUE(indexed->check());

  // "<s>" opens many rows' contexts but is never offered as a next word.
  const WordId start[] = {0};
  EXPECT_FALSE(indexed->next_words(start, 100).empty());
  for (WordId i = 0; i < indexed->vocabulary_size(); ++i) {
    const WordId context[] = {0, i};
    for (const ScoredWord& s : indexed->next_words(context, 100)) ASSERT_NE(s.word, 0u);
  }
}

TEST(Model, RowsComeBackAsWritten) {
  const auto blob = small_blob();
  auto m = Model::from_bytes(blob);
  ASSERT_TRUE(m) << m.error().detail;
  const ModelTables t = small_tables();
  for (WordId w = 0; w < 5; ++w) {
    EXPECT_EQ(entries(m->bigram_row(w)), w < t.bigram_rows.size() ? t.bigram_rows[w] : Row());
  }
  EXPECT_TRUE(m->bigram_row(5).empty());
  EXPECT_EQ(entries(m->trigram_row(1, 2)), t.trigrams[1].entries);
  EXPECT_TRUE(m->trigram_row(2, 1).empty());
  EXPECT_TRUE(m->trigram_row(0, 2).empty());
  EXPECT_EQ(m->unigram_cost(3), 50);
  EXPECT_EQ(m->unigram_cost(99), 255);
}

TEST(Model, ScoreBacksOffFromTrigramToBigramToUnigram) {
  const auto blob = small_blob();
  auto m = Model::from_bytes(blob);
  ASSERT_TRUE(m);
  struct Case {
    std::vector<WordId> context;
    WordId word;
    float expected;
  };
  const Case cases[] = {
      {{}, 3, -0.05f * 50.0f},                      // no context: no back-off term
      {{2}, 3, -0.05f * 20.0f + -0.398f},           // one word: bigram row only
      {{1}, 4, -0.05f * 60.0f + -0.796f},           // not in the bigram row
      {{1, 2}, 3, -0.05f * 16.0f},                  // trigram row wins over the bigram row
      {{1, 2}, 1, -0.05f * 40.0f + -0.796f},        // in neither row
      {{3, 2}, 4, -0.05f * 30.0f + -0.398f},        // no such trigram context
      {{0, 1}, 2, -0.05f * 11.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m->score(c.context, c.word), c.expected)
        << "context size " << c.context.size() << ", word " << c.word;
  }
}

TEST(Model, NextWordsMergeRowsSkipTheSentenceStartAndKeepTies) {
  const auto blob = small_blob();
  auto m = Model::from_bytes(blob);
  ASSERT_TRUE(m);
  const std::vector<WordId> ami_tumi = {1, 2};
  // Trigram বই -0.25, সে -0.8; the bigram row's সে is listed already and its
  // <s> is skipped.
  EXPECT_EQ(m->next_words(ami_tumi, 10),
            (std::vector<ScoredWord>{{4, -0.05f * 5.0f}, {3, -0.05f * 16.0f}}));
  EXPECT_EQ(m->next_words(ami_tumi, 1).size(), 1u);
  const std::vector<WordId> tumi = {2};
  EXPECT_EQ(m->next_words(tumi, 10),
            (std::vector<ScoredWord>{{3, -0.05f * 20.0f + -0.398f}, {4, -0.05f * 30.0f + -0.398f}}));
  EXPECT_TRUE(m->next_words({}, 10).empty());
  const std::vector<WordId> boi = {4};
  EXPECT_TRUE(m->next_words(boi, 10).empty());

  // Equal scores keep their row order (সে before আমি); the bigram row's
  // আমি is listed already, and its বই outscores both.
  ModelTables t = small_tables();
  t.trigrams[1].entries = {{3, 10}, {1, 10}};
  t.bigram_rows[2] = {{1, 2}, {4, 2}};
  const auto tied = write_model(t).value();
  auto m2 = Model::from_bytes(tied);
  ASSERT_TRUE(m2);
  EXPECT_EQ(m2->next_words(ami_tumi, 10),
            (std::vector<ScoredWord>{{4, -0.05f * 2.0f + -0.398f},
                                     {3, -0.05f * 10.0f},
                                     {1, -0.05f * 10.0f}}));
}

TEST(Model, RomanCandidatesByExactKey) {
  const auto blob = small_blob();
  auto m = Model::from_bytes(blob);
  ASSERT_TRUE(m);
  const RomanRow se = m->roman_candidates("se");
  ASSERT_EQ(se.size(), 2u);  // the same word twice, as stored
  EXPECT_EQ(se[0].word, 3u);
  EXPECT_FLOAT_EQ(se[0].weight, 170.0f / 255.0f);
  EXPECT_FLOAT_EQ(se[1].weight, 85.0f / 255.0f);
  EXPECT_TRUE(m->roman_candidates("am").empty());  // a prefix of a key
  EXPECT_TRUE(m->roman_candidates("amii").empty());
  EXPECT_TRUE(m->roman_candidates("").empty());
  EXPECT_EQ(m->roman_candidates("tumi")[0].weight, 1.0f);

  auto fixture = testing::fixture::model();
  ASSERT_TRUE(fixture);
  const RomanRow a = fixture->roman_candidates("a");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(fixture->word(a[0].word), "এ");
  EXPECT_EQ(a[0].weight, 1.0f);
}

TEST(Model, DuplicateWordsInAModelFileFindTheLargerId) {
  ModelTables t = small_tables();
  t.words[4] = "আমি";
  const auto blob = write_model(t).value();
  auto m = Model::from_bytes(blob);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->word_id("আমি"), 4u);
  EXPECT_FALSE(m->check());
}

TEST(Model, UsesTheWordIndexOnlyWhenItCoversTheVocabulary) {
  const auto blob = small_blob();
  const auto other_index = write_word_index({"<s>", "আমি"}).value();
  auto m = Model::with_word_index(blob, other_index);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->word_id("বই"), 4u);  // through a word map built instead
  EXPECT_EQ(m->word_id("<s>"), 0u);
  auto unviewed = Model::parse(blob);
  ASSERT_TRUE(unviewed);
  EXPECT_FALSE(unviewed->has_word_lookup());
  EXPECT_EQ(unviewed->word_id("বই"), std::nullopt);
}

TEST(ModelParse, RejectsShortWrongAndTruncatedBlobs) {
  const auto blob = small_blob();
  const auto with = [&](auto change) { return Model::parse(testing::changed(blob, change)); };
  const testing::ErrorCase<Model> cases[] = {
      {"29 bytes", Model::parse(Bytes(blob).first(29)), "shorter than its 30-byte header"},
      {"wrong magic", with([](auto& b) { b[5] = '2'; }), "does not start with \"KIVLM1\""},
      {"truncated", Model::parse(Bytes(blob).first(blob.size() - 1)), "past the end of the data"},
      {"word count past the end", with([](auto& b) { b[9] = 0x7f; }), "word list"},
      {"over-long bigram count", with([](auto& b) { b[12] = 0x10; }), "bigram and trigram tables"},
      {"over-long roman entries", with([](auto& b) { b[29] = 0x01; }), "roman-key tables"},
  };
  testing::expect_errors(cases);
  EXPECT_TRUE(Model::parse(blob));
  auto longer = blob;
  longer.push_back(0);
  ASSERT_TRUE(Model::parse(longer));  // trailing bytes are allowed to a reader...
  EXPECT_FALSE(Model::parse(longer)->check());  // ...but not to the full check
}

TEST(ModelParse, CorruptOffsetsReadAsEmptyNeverPastTheData) {
  auto blob = small_blob();
  const std::size_t v = 5;
  // The word offsets start at 30; send word 2's end past the text.
  store_u32_le(blob.data() + 30 + 4 * 3, 0xfffffff0u);
  // The bigram offsets follow the word text and the costs.
  const std::uint32_t text = load_u32_le(blob.data() + 30 + 4 * v);
  const std::size_t bigram_offsets = 34 + 4 * v + text + v;
  store_u32_le(blob.data() + bigram_offsets + 4, 0xffffu);
  auto m = Model::from_bytes(blob);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->word(2), "");
  EXPECT_EQ(m->word(3), "");
  EXPECT_EQ(m->word(1), "আমি");
  EXPECT_TRUE(m->bigram_row(0).empty());
  EXPECT_TRUE(m->bigram_row(1).empty());
  EXPECT_EQ(m->bigram_row(2).size(), 3u);
  EXPECT_FALSE(m->check());
}

TEST(ModelParse, InvalidUtf8WordsReadAsEmpty) {
  ModelTables t = small_tables();
  t.words[3] = "\xff\xfe";
  const auto blob = write_model(t).value();
  auto m = Model::from_bytes(blob);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->word(3), "");
  EXPECT_EQ(m->word_id("\xff\xfe"), std::nullopt);
}

class ModelFile : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = kiv::core::testing::scratch_folder(); }
  void write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::filesystem::path dir_;
};

TEST_F(ModelFile, ReadsEachPathAndSizeOnce) {
  const auto path = dir_ / "once.kivlm";
  ModelTables t = small_tables();
  write(path, write_model(t).value());
  auto first = Model::load_file(path);
  ASSERT_TRUE(first) << first.error().detail;
  EXPECT_EQ(first->word(4), "বই");

  // Same size, new text: the cached bytes still serve, also under a path
  // spelled with "." and doubled separators.
  t.words[4] = "বন";
  write(path, write_model(t).value());
  auto again = Model::load_file(dir_ / "." / "" / "once.kivlm");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->word(4), "বই");
  EXPECT_EQ(again->word_id("বই"), 4u);

  // A new size is read again.
  t.words[4] = "বইটি";
  write(path, write_model(t).value());
  auto grown = Model::load_file(path);
  ASSERT_TRUE(grown);
  EXPECT_EQ(grown->word(4), "বইটি");
  EXPECT_EQ(first->word(4), "বই");  // older models keep their bytes
}

TEST_F(ModelFile, MissingAndInvalidFilesGiveErrors) {
  EXPECT_FALSE(Model::load_file(dir_ / "missing.kivlm"));
  const auto path = dir_ / "bad.kivlm";
  write(path, {'K', 'I', 'V', 'L', 'M', '1', 0, 0});
  auto bad = Model::load_file(path);
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().detail.find("not a language model"), std::string::npos);
  write(path, small_blob());  // the failed load cached nothing
  EXPECT_TRUE(Model::load_file(path));
}

}  // namespace
}  // namespace kiv::core
