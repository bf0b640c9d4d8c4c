/*
 * Checks the Bangla word filter, the roman spellings made from Bangla words, the builder of the
 * kivdata inputs and the quality figures. Short literal words and sentences stand for the sources,
 * so the expected counts can be worked out by hand. The spelling tests go through roman_spellings,
 * directly or by keys_of. The builder tests share tiny_sources and read the resulting tables back
 * through data_lines. One search parser, loaded from the rule file in the source tree, serves the
 * checks that a key leads back to its word.
 */
#include "tools/langbuild/langbuild.h"

#include <gtest/gtest.h>

#include "core/src/base/file_io.h"
#include "tools/langbuild/report.h"
#include "tools/langbuild/reverse.h"

namespace kiv::data {
namespace {

// The parser is built on the first call and kept until the program ends, because Parsers holds
// plain pointers and must not outlive what they point to. A rule file that does not parse stops
// the whole test program, not just one test.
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

// Keeps the order of roman_spellings, best first, and only its first eight keys, so a test that
// looks for a key also demands that it ranks among those eight.
std::vector<std::string> keys_of(const std::string& word) {
  std::vector<std::string> keys;
  for (const RomanSpelling& s : roman_spellings(word, 8)) keys.push_back(s.key);
  return keys;
}

// The listed key need not come first. For বিশ্ব the undoubled bisho has preference 1 and bissho
// 1/2, and both are accepted spellings; only আমি is held to an exact first place below.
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
  // ami takes the first option of each part and so has preference 1, while aami takes the second
  // spelling of আ and has 1/2.
  EXPECT_EQ(keys_of("আমি").front(), "ami");
}

TEST(ReverseTransliteration, KeysAreLowerCaseAndCheckedKeysFindTheirWord) {
  int found = 0;
  for (const std::string word : {"আমি", "বাংলাদেশ", "ভালোবাসি", "পরীক্ষা", "ব্যবহার", "রাষ্ট্র", "সূর্য", "কৃষক"}) {
    const auto spellings = roman_spellings(word, 6);
    ASSERT_FALSE(spellings.empty()) << word;
    for (const RomanSpelling& s : spellings) {
      EXPECT_TRUE(std::all_of(s.key.begin(), s.key.end(), [](char c) { return c >= 'a' && c <= 'z'; })) << s.key;
      // A preference is a product of factors 1/(n+1), so it is 1 when the first option was taken
      // throughout and never reaches 0.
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
  // আমি has just two keys, ami and aami, and both exceed the limit of two letters.
  EXPECT_TRUE(roman_spellings("আমি", 4, 2).empty());  // every key is longer than 2
}

// Pairs each word with the exact fault text, where an empty text means well formed. The escapes
// spell out joiners, viramas and nuktas that would be invisible or easily changed in an editor.
TEST(ValidBanglaWord, Table) {
  constexpr std::string_view kSignAlone = "a vowel sign after no consonant";
  constexpr std::string_view kVirama = "a virama not between two consonants";
  constexpr std::string_view kMark = "a candrabindu, anusvara or visarga after no letter or vowel sign";
  constexpr std::string_view kNukta = "a nukta after no consonant that takes one";
  constexpr std::string_view kOther = "a character that is no Bangla letter or sign";
  const std::vector<std::pair<std::string, std::string_view>> cases = {
      // Well formed.
      {"আমি", ""}, {"ক্ষমা", ""}, {"র\u09CD\u200Cযাব", ""}, {"া", ""}, {"বাংলা", ""}, {"দুঃখ", ""},
      {"চাঁদ", ""}, {"জ\u09BC", ""}, {"জ\u09BCি", ""}, {"অ\u09CDযা", ""}, {"এ\u09CDযা", ""},
      {"ভর্ৎসনা", ""}, {"হঠাৎই", ""}, {"ওয়্যার", ""}, {"অংশই", ""}, {"ইউএসবি", ""},
      // Not a word at all.
      {"", "empty"}, {"abc", "begins with no letter"}, {"্ক", "begins with no letter"},
      {"ংক", "begins with no letter"}, {"ক১", kOther}, {"আমি ও", kOther}, {"ক।", kOther},
      {"ক\u200D", kOther},
      // Vowel signs: after an independent vowel, two in a row, on ৎ.
      {"ািক", "begins with no letter"}, {"অা", kSignAlone}, {"কাা", kSignAlone}, {"কিে", kSignAlone},
      {"হঠাৎে", kSignAlone},
      // A virama before a vowel or a sign, with a non-joiner between, at the end, twice, after a
      // vowel other than the English short a's.
      {"বাড়\u09CDই", kVirama}, {"ক\u09CDা", kVirama}, {"ষড়\u09CD\u200Cঋতু", kVirama},
      {"অবাক\u09CD", kVirama}, {"ক\u09CD\u09CDষ", kVirama}, {"অ\u09CDক", kVirama},
      {"অ\u09CD\u200Cযা", kVirama}, {"তৎ\u09CDস", kVirama},
      // Nukta, marks and the non-joiner.
      {"ড়\u09BC", kNukta}, {"আ\u09BC", kNukta}, {"কাঁঁ", kMark}, {"ক\u09CDং", kVirama},
      {"ক\u200Cখ", "a non-joiner not after a virama"},
  };
  // Both functions are asked about each word, so the yes-or-no answer cannot drift away from the
  // fault text.
  for (const auto& [word, fault] : cases) {
    EXPECT_EQ(word_fault(word), fault) << word;
    EXPECT_EQ(is_valid_bangla_word(word), fault.empty()) << word;
  }
}

// Each sentence brings one case for the counting tests. Changing a word here shifts the sums
// expected in both builder tests, so work them out again.
Sources tiny_sources() {
  Sources s;
  // The danda in the first line ends a group, so that line alone has আমি at the start of a group
  // twice. Over all the lines আমি starts a group five times.
  s.corpus = {
      "আমি ভাত খাই। আমি ভাত খাই",
      "আমি বই পড়ি",
      "ফাইল খুলুন (_F)",
      "ক১ আমি",
      "আমি ভা\u200Dত",  // the joiner goes; the pair stays one word
      "অবাক\u09CD হলাম",  // a malformed word breaks the group
  };
  // xyz and ািক are faulty words found in a single list; the faulty অবাক্ is both in the corpus
  // and in the other list, which tests that its places are joined in one line.
  s.word_lists["hunspell"] = {"আমি", "বই", "কলম", "কলম", "xyz", "ািক"};
  s.word_lists["tesseract"] = {"কলম", "জল", "অবাক\u09CD"};
  s.everyday = {"তুমি ভাত খাও", "আমি বই পড়ি"};
  return s;
}

// Leaves out blank lines and '#' lines, so the tests see only the rows and do not depend on any
// heading.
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

bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The expected weights follow from the sentences: a token of the interface corpus counts 1024 and
// an everyday token 8192. আমি therefore has 5 × 1024 + 8192 = 13312, and its place in a word list
// adds 1.
TEST(BuildLanguageInputs, CountsWeighsAndKeysTheWords) {
  const LanguageInputs in = build_language_inputs(tiny_sources(), parsers());
  const auto vocab = data_lines(in.vocab);
  ASSERT_FALSE(vocab.empty());
  // আমি: five interface tokens (ক১ broke its group, but আমি after it still
  // counts), one everyday token and one list.
  EXPECT_EQ(vocab[0], "আমি\t13313");
  EXPECT_TRUE(has(vocab, "কলম\t5"));  // listed twice, tesseract: below every word in use
  // Three interface tokens and one everyday token: 3 × 1024 + 8192. The third interface token
  // exists only if the joiner inside ভাত was removed.
  EXPECT_TRUE(has(vocab, "ভাত\t11264"));
  EXPECT_TRUE(has(vocab, "তুমি\t8192"));  // an everyday word outweighs an interface word seen once
  EXPECT_TRUE(has(vocab, "হলাম\t1024"));
  for (const std::string& line : vocab) {
    EXPECT_EQ(line.find("xyz"), std::string::npos);
    EXPECT_EQ(line.find("অবাক"), std::string::npos);
  }

  const auto bigrams = data_lines(in.bigrams);
  // The same 5 × 1024 + 8192 as the word's own weight, as আমি starts a group each time it occurs;
  // the word list adds nothing to a pair.
  EXPECT_TRUE(has(bigrams, "<s>\tআমি\t13312"));
  // Two pairs come from the first corpus line and the third from the line with the joiner.
  EXPECT_TRUE(has(bigrams, "আমি\tভাত\t3072"));
  EXPECT_TRUE(has(bigrams, "ভাত\tখাও\t8192"));
  EXPECT_TRUE(has(bigrams, "<s>\tহলাম\t1024"));
  const auto trigrams = data_lines(in.trigrams);
  // Seen twice, in the two halves of the first corpus line. The danda between them keeps খাই and
  // the next আমি apart.
  EXPECT_TRUE(has(trigrams, "আমি\tভাত\tখাই\t2048"));
  // Once in the interface corpus and once among the everyday sentences: 1024 + 8192.
  EXPECT_TRUE(has(trigrams, "আমি\tবই\tপ\u09DCি\t9216"));  // ড় in the one-letter form

  // Listed words, everyday words and interface words seen twice: বই is
  // listed, খাও an everyday word, খুলুন seen once.
  const auto dict = data_lines(in.dictionary);
  EXPECT_EQ(dict.front(), "আমি");
  for (const char* w : {"বই", "ভাত", "খাও", "প\u09DCি"}) EXPECT_TRUE(has(dict, w)) << w;
  EXPECT_FALSE(has(dict, "খুলুন"));
  EXPECT_EQ(dict.back(), "ৌ");  // the vowel signs close the list

  // What the filter removed, once each, with where it was found.
  EXPECT_EQ(data_lines(in.removed), (std::vector<std::string>{
                                        "xyz\tbegins with no letter\thunspell",
                                        "অবাক\u09CD\ta virama not between two consonants\tcorpus,tesseract",
                                        "ািক\tbegins with no letter\thunspell",
                                    }));

  // A row is key, word and a further column, so the two tabs cut out the first two. No row may
  // hold a key that fails to lead back to its word.
  for (const std::string& line : data_lines(in.roman)) {
    const std::size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
    EXPECT_TRUE(key_finds_word(parsers(), line.substr(0, t1), line.substr(t1 + 1, t2 - t1 - 1))) << line;
  }
  EXPECT_NE(in.roman.find("ami\tআমি\t"), std::string::npos);
  for (const char* figure : {"corpus_tokens\t16\n", "everyday_tokens\t6\n", "removed_words\t3\n"}) {
    EXPECT_NE(in.summary.find(figure), std::string::npos) << figure;
  }

  // A second build from equal sources must give the same bytes. The roman keys are checked on
  // threads, and the order in which these finish must not show in the output.
  const LanguageInputs again = build_language_inputs(tiny_sources(), parsers());
  EXPECT_EQ(again.vocab + again.bigrams + again.trigrams + again.roman + again.dictionary + again.removed,
            in.vocab + in.bigrams + in.trigrams + in.roman + in.dictionary + in.removed);
}

// With room for two words, তুমি at 8192 already falls below ভাত at 11264 and is cut.
TEST(BuildLanguageInputs, VocabularyLimitKeepsTheHeaviestWords) {
  BuildLimits limits;
  limits.vocabulary = 2;
  const LanguageInputs in = build_language_inputs(tiny_sources(), parsers(), limits);
  EXPECT_EQ(data_lines(in.vocab), (std::vector<std::string>{"আমি\t13313", "ভাত\t11264"}));
  // ভাত খাই occurs twice in the corpus, yet its row must go, because খাই is no longer in the
  // vocabulary that the rows refer to.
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

// Places the wanted word at index 0, 2 and 3 and nowhere at all, which covers both sides of the
// limit of three. Comment and blank lines must not become cases, and a line with two spellings
// must give two.
TEST(Quality, ParsesCasesAndCountsRanks) {
  auto cases = parse_quality_cases("# comment\nআমি\tami, aami\n\nতুমি\ttumi\nদুঃখিত\tdukhito\n");
  ASSERT_TRUE(cases) << cases.error().detail;
  ASSERT_EQ(cases->size(), 4u);
  EXPECT_EQ((*cases)[1].roman, "aami");
  const Ranker rank = [](const std::string& roman) -> std::vector<std::string> {
    if (roman == "ami") return {"আমি"};
    if (roman == "aami") return {"আম", "আমা", "আমি"};
    if (roman == "tumi") return {"তমি", "তুমা", "টুমি", "তুমি"};
    return {};  // a spelling with no row finds nothing, first least of all
  };
  // ami counts as first and as top3, aami at index 2 only as top3. tumi has its word at index 3,
  // one place too late, and so is a miss like dukhito, which finds nothing.
  const Quality q = measure_quality(*cases, rank);
  EXPECT_EQ(q.cases, 4u);
  EXPECT_EQ(q.first, 1u);
  EXPECT_EQ(q.top3, 2u);
  ASSERT_EQ(q.misses.size(), 2u);
  EXPECT_EQ(q.misses[0].roman, "tumi");
  EXPECT_EQ(q.misses[1].roman, "dukhito");

  // In turn: no tab, an upper-case letter, no word before the tab, and an empty spelling between
  // two commas.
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
