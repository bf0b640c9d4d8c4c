/*
 * Runs small hand-written inputs through the parsers and the builder, then reads the blobs back
 * through the engine's own Model and Dictionary classes, so the tests pin what a reader sees and
 * not the bytes. The first tests work in memory and cover derived figures, row limits and error
 * messages. Those on KivdataFiles go through a scratch folder and cover reading, writing and
 * check_files() together.
 */
#include <gtest/gtest.h>

#include "core/src/testing/scratch_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/src/langdata/dictionary.h"
#include "core/src/langdata/fuzzy_index.h"
#include "core/src/langdata/model.h"
#include "core/src/testing/blob_cases.h"
#include "tools/kivdata/build.h"
#include "tools/kivdata/check.h"
#include "tools/kivdata/inputs.h"

namespace kiv::data {
namespace {

using kiv::core::Model;
using kiv::core::Packed;

// The texts must be well formed, since each result is unwrapped with value() without a look at its
// error. Faults of form are tested by calling the parsers directly.
Inputs parse_all(const char* vocab, const char* bigrams, const char* trigrams, const char* roman,
                 const char* dictionary) {
  Inputs in;
  in.vocab = parse_vocab(vocab, "vocab.tsv").value();
  in.bigrams = parse_bigrams(bigrams, "bigrams.tsv").value();
  in.trigrams = parse_trigrams(trigrams, "trigrams.tsv").value();
  in.roman = parse_roman(roman, "roman.tsv").value();
  in.dictionary = parse_dictionary(dictionary, "dictionary.txt").value();
  return in;
}

// Counts out of 1000, so the costs are easy to work out by hand:
// -log10(0.6) / 0.05 = 4.4, -log10(0.3) / 0.05 = 10.5, -log10(0.1) / 0.05 = 20.
constexpr const char* kVocab = "# word, count\nতুমি\t300\nআমি\t600\r\nসে\t100\n\n";

TEST(Kivdata, DerivesCostsRowsAndWeights) {
  const Inputs in = parse_all(kVocab,
                              "আমি\tতুমি\t60\n<s>\tআমি\t50\n<s>\tসে\t50\n",
                              "<s>\tআমি\tতুমি\t30\n",
                              "ami\tআমি\t3\nami\tসে\t1\nse\tসে\t7\n",
                              "সে\nআমি\nআমার\n");
  auto blobs = build_blobs(in);
  ASSERT_TRUE(blobs) << blobs.error().detail;
  auto m = Model::with_word_index(blobs->model, blobs->word_index);
  ASSERT_TRUE(m);
  // Ids by falling count; "<s>" first with the highest cost in use.
  ASSERT_EQ(m->vocabulary_size(), 4u);
  // The input lists তুমি before আমি, so these ids show that the order comes from the counts 600,
  // 300 and 100 and not from the file.
  EXPECT_EQ(m->word(0), "<s>");
  EXPECT_EQ(m->word(1), "আমি");
  EXPECT_EQ(m->word(2), "তুমি");
  EXPECT_EQ(m->word(3), "সে");
  EXPECT_EQ(m->unigram_cost(1), 4);
  // The exact figure is 10.46, which rounds down to 10.
  EXPECT_EQ(m->unigram_cost(2), 10);
  EXPECT_EQ(m->unigram_cost(3), 20);
  EXPECT_EQ(m->unigram_cost(0), 20);
  // আমি তুমি: 60 of আমি's 600. <s> has no count of its own: its pairs share
  // their sum, 50 of 100 each (cost 6), tied, in id order.
  EXPECT_EQ(std::vector<Packed>(m->bigram_row(1).begin(), m->bigram_row(1).end()),
            (std::vector<Packed>{{2, 20}}));
  EXPECT_EQ(std::vector<Packed>(m->bigram_row(0).begin(), m->bigram_row(0).end()),
            (std::vector<Packed>{{1, 6}, {3, 6}}));
  // <s> আমি তুমি: 30 of the pair's 50.
  EXPECT_EQ(std::vector<Packed>(m->trigram_row(0, 1).begin(), m->trigram_row(0, 1).end()),
            (std::vector<Packed>{{2, 4}}));
  // ami: shares 3/4 and 1/4 of 255.
  const auto ami = m->roman_candidates("ami");
  ASSERT_EQ(ami.size(), 2u);
  EXPECT_EQ(ami[0].word, 1u);
  // 3/4 of 255 is 191.25 and 1/4 is 63.75. The stored bytes are 191 and 64, so shares are rounded
  // to the nearest whole; cutting would give 63 for the second.
  EXPECT_FLOAT_EQ(ami[0].weight, 191.0f / 255.0f);
  EXPECT_FLOAT_EQ(ami[1].weight, 64.0f / 255.0f);

  auto dict = kiv::core::Dictionary::view(blobs->dictionary);
  ASSERT_TRUE(dict);
  const auto aa = dict->table("aa");
  ASSERT_EQ(aa.count, 2u);
  // Both words begin with আ and share this table, while সে does not. They stand in input order
  // here: by code points আমার would come before আমি.
  EXPECT_EQ(dict->word(aa.first), "আমি");
  EXPECT_EQ(dict->model_id(aa.first), 1u);
  // আমার is in the dictionary but not in the vocabulary, so it has no model id.
  EXPECT_EQ(dict->model_id(aa.first + 1), std::nullopt);
}

TEST(Kivdata, KeepsTheMostFrequentEntriesOfLongRows) {
  std::string vocab, bigrams, roman;
  for (int i = 0; i < 40; ++i) {
    const std::string w = "ক" + std::to_string(i);
    // Word counts fall with i while the pair counts and roman weights rise. A row cut by word id
    // instead of by its own count would keep the wrong end and fail below.
    vocab += w + "\t" + std::to_string(1000 - i) + "\n";
    bigrams += "ক0\t" + w + "\t" + std::to_string(100 + i) + "\n";
    roman += "k\t" + w + "\t" + std::to_string(1 + i) + "\n";
  }
  const Inputs in = parse_all(vocab.c_str(), bigrams.c_str(), "", roman.c_str(), "");
  auto blobs = build_blobs(in);
  ASSERT_TRUE(blobs) << blobs.error().detail;
  auto m = Model::with_word_index(blobs->model, blobs->word_index);
  ASSERT_TRUE(m);
  const auto row = m->bigram_row(*m->word_id("ক0"));
  ASSERT_EQ(row.size(), kBigramRowLimit);
  // ক39 and ক38 have 139 and 138 of 1000, which both round to cost 17. The order must therefore
  // come from the counts themselves, not from the rounded costs.
  EXPECT_EQ(m->word(row[0].word), "ক39");  // the most frequent pair first
  // 32 of the 40 pairs stay, i from 39 down to 8; the eight rarest are dropped.
  EXPECT_EQ(m->word(row[row.size() - 1].word), "ক8");
  const auto k = m->roman_candidates("k");
  ASSERT_EQ(k.size(), kRomanRowLimit);
  EXPECT_EQ(m->word(k[0].word), "ক39");
}

TEST(Kivdata, BadInputsNameTheFileAndLine) {
  struct Case {
    const char* name;
    const char* vocab;
    const char* bigrams;
    const char* roman;
    const char* dictionary;
    const char* message;
  };
  // Each of these inputs has a valid form and gets through the parsers, so the error comes from
  // build_blobs(). For duplicates the line named is that of the second listing, even when the
  // counts differ.
  const Case cases[] = {
      {"sentence start listed", "<s>\t5\n", "", "", "", "vocab.tsv:1: \"<s>\" is added by the builder"},
      {"word twice", "আমি\t5\nআমি\t6\n", "", "", "", "vocab.tsv:2: \"আমি\" is listed twice"},
      {"unknown word", kVocab, "আমি\tবই\t5\n", "", "", "bigrams.tsv:1: \"বই\" is not in vocab.tsv"},
      {"sentence start predicted", kVocab, "আমি\t<s>\t5\n", "", "", "bigrams.tsv:1: \"<s>\" marks"},
      {"pair twice", kVocab, "আমি\tসে\t5\nআমি\tসে\t2\n", "", "", "bigrams.tsv:2: the pair"},
      {"capital in key", kVocab, "", "Ami\tআমি\t1\n", "", "roman.tsv:1: the roman key \"Ami\""},
      {"no table", kVocab, "", "", "আমি\nং\n", "dictionary.txt:2: \"ং\" does not start"},
      {"dictionary twice", kVocab, "", "", "আমি\nসে\nআমি\n", "dictionary.txt:3: \"আমি\" is listed twice (first on line 1)"},
  };
  for (const Case& c : cases) {
    const Inputs in = parse_all(c.vocab, c.bigrams, "", c.roman, c.dictionary);
    auto blobs = build_blobs(in);
    ASSERT_FALSE(blobs) << c.name;
    // Looks for a part of the message only, so the wording after it may change without breaking
    // the test.
    EXPECT_NE(blobs.error().detail.find(c.message), std::string::npos)
        << c.name << ": " << blobs.error().detail;
  }

  const std::pair<kiv::core::Result<std::vector<VocabRecord>>, const char*> forms[] = {
      {parse_vocab("আমি\t0\n", "vocab.tsv"), "vocab.tsv:1: the count must be a whole number"},
      {parse_vocab("আমি\t1.5\n", "vocab.tsv"), "vocab.tsv:1: the count"},
      {parse_vocab("#\nআমি\n", "vocab.tsv"), "vocab.tsv:2: expected 2 tab-separated fields (word, count), found 1"},
      {parse_vocab("আমি তুমি\t3\n", "vocab.tsv"), "vocab.tsv:1: field 1 is empty or holds white space"},
      {parse_vocab("\t3\n", "vocab.tsv"), "field 1 is empty"},
  };
  for (const auto& [result, message] : forms) {
    ASSERT_FALSE(result) << message;
    EXPECT_NE(result.error().detail.find(message), std::string::npos) << result.error().detail;
  }
  EXPECT_FALSE(parse_roman("ami\tআমি\t0\n", "roman.tsv"));
  // "nan" is readable as a floating-point number, so it takes the finite test to refuse it.
  EXPECT_FALSE(parse_roman("ami\tআমি\tnan\n", "roman.tsv"));
  EXPECT_TRUE(parse_roman("ami\tআমি\t0.25\n", "roman.tsv"));
}

class KivdataFiles : public ::testing::Test {
 protected:
  // The folder must hold no input files, as MissingInputIsNamed reads it just as it comes.
  void SetUp() override { dir_ = kiv::core::testing::scratch_folder(); }
  std::filesystem::path dir_;
};

TEST_F(KivdataFiles, FixtureBuildsAndChecksClean) {
  auto in = read_inputs(std::filesystem::path(KIV_SOURCE_DIR) / "core/data/fixture");
  ASSERT_TRUE(in) << in.error().detail;
  auto blobs = build_blobs(*in);
  ASSERT_TRUE(blobs) << blobs.error().detail;
  ASSERT_TRUE(write_blobs(*blobs, dir_));
  std::vector<std::filesystem::path> files;
  for (const char* name : {kModelFile, kWordIndexFile, kDictionaryFile, kFuzzyIndexFile}) {
    files.push_back(dir_ / name);
  }
  std::ostringstream out, err;
  EXPECT_EQ(check_files(files, out, err), 0) << err.str();
  // The model has one word more than vocab.tsv, because the builder adds "<s>".
  EXPECT_NE(out.str().find(std::to_string(in->vocab.size() + 1) + " words"), std::string::npos)
      << out.str();

  // A truncated model and a blob of no known kind fail the check.
  const auto truncated = dir_ / "truncated.bin";
  std::filesystem::copy_file(dir_ / kModelFile, truncated);
  // Cutting 3 bytes off the end leaves the magic whole, so the copy is still taken for a model and
  // fails in its last part, the roman-key tables.
  std::filesystem::resize_file(truncated, std::filesystem::file_size(truncated) - 3);
  // The temporary stream is closed at the end of this statement, so the text is in the file before
  // the check reads it. Three bytes are also shorter than the magics, which covers the size test.
  std::ofstream(dir_ / "other.bin") << "PNG";
  std::ostringstream out2, err2;
  // Two faults still give exit code 1, and both are reported: the first bad file does not stop the
  // run.
  EXPECT_EQ(check_files({truncated, dir_ / "other.bin"}, out2, err2), 1);
  EXPECT_NE(err2.str().find("truncated.bin: language model: the roman-key tables end at byte"),
            std::string::npos) << err2.str();
  EXPECT_NE(err2.str().find("other.bin: does not start with"), std::string::npos);
}

TEST_F(KivdataFiles, MissingInputIsNamed) {
  // All five files are missing here; the error names vocab.tsv because it is the first in the
  // reading order.
  auto in = read_inputs(dir_);
  ASSERT_FALSE(in);
  EXPECT_NE(in.error().detail.find("vocab.tsv: the file is missing"), std::string::npos);
}

}  // namespace
}  // namespace kiv::data
