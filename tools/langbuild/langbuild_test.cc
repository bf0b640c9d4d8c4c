#include "tools/langbuild/langbuild.h"

#include <gtest/gtest.h>

#include "core/src/base/file_io.h"
#include "tools/langbuild/report.h"
#include "tools/langbuild/reverse.h"

namespace kiv::data {
namespace {

const kiv::core::PhoneticParser& search_parser() {
  static const kiv::core::PhoneticParser parser = [] {
    const auto text = kiv::core::read_text_file(std::filesystem::path(KIV_SOURCE_DIR) / "core/data/rules/regex.json");
    auto p = kiv::core::parse_rule_file(text.value_or(""), true);
    if (!p) std::abort();
    return std::move(*p);
  }();
  return parser;
}

Parsers parsers() { return {&kiv::core::builtin_phonetic_parser(), &search_parser()}; }

std::vector<std::string> keys_of(const std::string& word) {
  std::vector<std::string> keys;
  for (const RomanSpelling& s : roman_spellings(word, 8)) keys.push_back(s.key);
  return keys;
}

TEST(ReverseTransliteration, OffersTheUsualSpellingFirstOrNearly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"আমি", "ami"},        {"তুমি", "tumi"},      {"বাংলা", "bangla"},   {"ভালোবাসি", "bhalobasi"},
      {"কেমন", "kemon"},     {"ক্ষমা", "khoma"},     {"শিক্ষা", "shikkha"}, {"জ্ঞান", "gyan"},
      {"হয়", "hoy"},         {"হয়", "hoi"},          {"অ্যাপ", "ap"},       {"কলম", "kolom"},
      {"চাঁদ", "chad"},       {"দুঃখ", "dukh"},       {"বিশ্ব", "bissho"},   {"আমার", "amar"},
  };
  for (const auto& [word, key] : cases) {
    const auto keys = keys_of(word);
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << word << " lacks " << key;
  }
  EXPECT_EQ(keys_of("আমি").front(), "ami");
}

TEST(ReverseTransliteration, KeysAreLowerCaseAndCheckedKeysFindTheirWord) {
  int found = 0;
  for (const std::string word : {"আমি", "বাংলাদেশ", "ভালোবাসি", "পরীক্ষা", "ব্যবহার", "রাষ্ট্র", "সূর্য", "কৃষক"}) {
    const auto spellings = roman_spellings(word, 6);
    ASSERT_FALSE(spellings.empty()) << word;
    for (const RomanSpelling& s : spellings) {
      EXPECT_TRUE(std::all_of(s.key.begin(), s.key.end(), [](char c) { return c >= 'a' && c <= 'z'; })) << s.key;
      EXPECT_GT(s.preference, 0.0);
      EXPECT_LE(s.preference, 1.0);
    }
    for (const RomanSpelling& s : spellings) found += key_finds_word(parsers(), s.key, word);
  }
  EXPECT_GE(found, 8);  // every word keeps at least one key
  EXPECT_FALSE(key_finds_word(parsers(), "tumi", "আমি"));
  EXPECT_TRUE(key_finds_word(parsers(), "tomar", "তোমার"));  // through the search pattern only
}

TEST(ReverseTransliteration, RefusesWhatIsNoBanglaWord) {
  EXPECT_TRUE(roman_spellings("", 4).empty());
  EXPECT_TRUE(roman_spellings("abc", 4).empty());
  EXPECT_TRUE(roman_spellings("আমি", 0).empty());
  EXPECT_TRUE(roman_spellings("আমি", 4, 2).empty());  // every key is longer than 2
}

TEST(ValidBanglaWord, Table) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"আমি", true},           {"ক্ষমা", true},       {"র\u09CD\u200Cযাব", true}, {"া", true},
      {"বাংলা", true},         {"দুঃখ", true},        {"চাঁদ", true},              {"জ\u09BC", true},
      {"", false},             {"ািক", false},         {"কাা", false},              {"ক১", false},
      {"abc", false},          {"্ক", false},          {"ক\u200C", false},          {"আমি ও", false},
      {"ংক", false},           {"ক।", false},           {"বাড়\u09CDই", false},      {"ক\u09CDা", false},
      {"অ\u09CDযা", true},
  };
  for (const auto& [word, valid] : cases) EXPECT_EQ(is_valid_bangla_word(word), valid) << word;
}

Sources tiny_sources() {
  Sources s;
  s.corpus = {
      "আমি ভাত খাই। আমি ভাত খাই",
      "আমি বই পড়ি",
      "ফাইল খুলুন (_F)",
      "ক১ আমি",
      "আমি ভা\u200Dত",  // the joiner goes; the pair stays one word
  };
  s.word_lists["hunspell"] = {"আমি", "বই", "কলম", "কলম", "xyz", "ািক"};
  s.word_lists["tesseract"] = {"কলম", "জল"};
  return s;
}

std::vector<std::string> data_lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line[0] != '#') out.push_back(line);
    at = end + 1;
  }
  return out;
}

TEST(BuildLanguageInputs, CountsWeighsAndKeysTheWords) {
  const LanguageInputs in = build_language_inputs(tiny_sources(), parsers());
  const auto vocab = data_lines(in.vocab);
  ASSERT_FALSE(vocab.empty());
  // আমি: five corpus tokens and one list; ক১ broke its group, but আমি after it still counts.
  EXPECT_EQ(vocab[0], "আমি\t82");
  EXPECT_NE(std::find(vocab.begin(), vocab.end(), "কলম\t10"), vocab.end());  // listed twice, tesseract
  EXPECT_NE(std::find(vocab.begin(), vocab.end(), "ভাত\t48"), vocab.end());
  for (const std::string& line : vocab) EXPECT_EQ(line.find("xyz"), std::string::npos);

  const auto bigrams = data_lines(in.bigrams);
  EXPECT_NE(std::find(bigrams.begin(), bigrams.end(), "<s>\tআমি\t80"), bigrams.end());
  EXPECT_NE(std::find(bigrams.begin(), bigrams.end(), "আমি\tভাত\t48"), bigrams.end());
  const auto trigrams = data_lines(in.trigrams);
  EXPECT_NE(std::find(trigrams.begin(), trigrams.end(), "আমি\tভাত\tখাই\t32"), trigrams.end());

  // Listed words and corpus words seen twice; বই is listed, পড়ি seen once.
  const auto dict = data_lines(in.dictionary);
  EXPECT_EQ(dict.front(), "আমি");
  EXPECT_NE(std::find(dict.begin(), dict.end(), "বই"), dict.end());
  EXPECT_NE(std::find(dict.begin(), dict.end(), "ভাত"), dict.end());
  EXPECT_EQ(std::find(dict.begin(), dict.end(), "পড়ি"), dict.end());
  EXPECT_EQ(dict.back(), "ৌ");  // the vowel signs close the list

  for (const std::string& line : data_lines(in.roman)) {
    const std::size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
    EXPECT_TRUE(key_finds_word(parsers(), line.substr(0, t1), line.substr(t1 + 1, t2 - t1 - 1))) << line;
  }
  EXPECT_NE(in.roman.find("ami\tআমি\t"), std::string::npos);
  EXPECT_NE(in.summary.find("corpus_tokens\t15\n"), std::string::npos);

  const LanguageInputs again = build_language_inputs(tiny_sources(), parsers());
  EXPECT_EQ(again.vocab + again.bigrams + again.trigrams + again.roman + again.dictionary,
            in.vocab + in.bigrams + in.trigrams + in.roman + in.dictionary);
}

TEST(BuildLanguageInputs, VocabularyLimitKeepsTheHeaviestWords) {
  BuildLimits limits;
  limits.vocabulary = 2;
  const LanguageInputs in = build_language_inputs(tiny_sources(), parsers(), limits);
  EXPECT_EQ(data_lines(in.vocab), (std::vector<std::string>{"আমি\t82", "ভাত\t48"}));
  for (const std::string& line : data_lines(in.bigrams)) {
    EXPECT_EQ(line.find("খাই"), std::string::npos) << "a pair with a word beyond the limit: " << line;
  }
}

TEST(ReadSources, NamesWhatIsMissing) {
  const std::filesystem::path dir = std::filesystem::path(KIV_TESTDATA_DIR) / "no-such-folder";
  auto s = read_sources(dir);
  ASSERT_FALSE(s);
  EXPECT_NE(s.error().detail.find("corpus.txt"), std::string::npos);
}

TEST(Quality, ParsesCasesAndCountsRanks) {
  auto cases = parse_quality_cases("# comment\nআমি\tami, aami\n\nতুমি\ttumi\n");
  ASSERT_TRUE(cases) << cases.error().detail;
  ASSERT_EQ(cases->size(), 3u);
  EXPECT_EQ((*cases)[1].roman, "aami");
  const Ranker rank = [](const std::string& roman) -> std::vector<std::string> {
    if (roman == "ami") return {"আমি"};
    if (roman == "aami") return {"আম", "আমা", "আমি"};
    return {"তমি", "তুমা", "টুমি", "তুমি"};
  };
  const Quality q = measure_quality(*cases, rank);
  EXPECT_EQ(q.cases, 3u);
  EXPECT_EQ(q.first, 1u);
  EXPECT_EQ(q.top3, 2u);
  ASSERT_EQ(q.misses.size(), 1u);
  EXPECT_EQ(q.misses[0].roman, "tumi");

  for (const char* bad : {"আমি\n", "আমি\tAmi\n", "\tami\n", "আমি\tami,,x\n"}) {
    auto r = parse_quality_cases(bad);
    EXPECT_FALSE(r) << bad;
    if (!r) {
      EXPECT_NE(r.error().detail.find("line 1"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace kiv::data
