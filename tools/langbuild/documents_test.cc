// The authored documents under core/data: the search rules, the suffixes,
// the autocorrect list, the English words and the spelling fixes.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <map>
#include <set>

#include "tools/langbuild/langbuild.h"
#include "tools/langbuild/reverse.h"
#include "core/src/base/file_io.h"
#include "core/src/base/json.h"
#include "core/src/phonetic/phonetic_parser.h"
#include "core/src/records/rule_file.h"
#include "core/src/text/bangla_text.h"
#include "core/src/text/spelling_fixes.h"

namespace kiv::core {
namespace {

// Takes a path relative to the source root. A file that can't be read marks the calling test as
// failed but doesn't stop it: the caller goes on with empty text, and its own parse or size checks
// then fail as well.
std::string read_document(const char* relative) {
  const Result<std::string> f = read_text_file(std::filesystem::path(KIV_SOURCE_DIR) / relative);
  EXPECT_TRUE(f.ok()) << relative;
  return f.value_or("");
}

// The static is filled on the first call, so every test that uses it shares one parsed copy, and a
// read or parse failure is reported in whichever test calls first. After such a failure the shared
// value is an empty RuleFile.
const RuleFile& search_rules() {
  static const RuleFile file = [] {
    auto r = read_rule_file(read_document("core/data/rules/regex.json"));
    EXPECT_TRUE(r) << r.error().detail;
    return r ? *r : RuleFile{};
  }();
  return file;
}

// emplace leaves an existing entry alone, so when a find occurs twice the pattern that stands
// earlier in the document wins and the later one is dropped here. Iteration over the result is in
// byte order of the find, not in document order.
std::map<std::string, std::string> first_replacements() {
  std::map<std::string, std::string> m;
  for (const FilePattern& p : search_rules().patterns) m.emplace(p.find, p.replace);
  return m;
}

TEST(SearchRules, FormAndSets) {
  const RuleFile& f = search_rules();
  ASSERT_EQ(f.patterns.size(), 168u);
  EXPECT_EQ(f.vowel, "aeiou");
  EXPECT_EQ(f.consonant, "bcdfghjklmnpqrstvwxyz");
  EXPECT_EQ(f.casesensitive, "|()[]{}^$*+?.~!@#%&-_='\";<>/\\,:`");
  std::map<std::size_t, int> by_length;
  // Starts above the longest find, which has 5 bytes, so the first comparison passes. After that
  // the lengths may stay equal or shrink but never grow, which keeps the patterns in longest-first
  // order.
  std::size_t previous = 99;
  for (const FilePattern& p : f.patterns) {
    ++by_length[p.find.size()];
    EXPECT_LE(p.find.size(), previous) << p.find;
    previous = p.find.size();
    ASSERT_TRUE(p.rules.has_value()) << p.find;
    // Reads both ways: "o" must have at least one rule, and every other find must have a present
    // but empty rule list.
    EXPECT_EQ(p.rules->empty(), p.find != "o") << p.find;
  }
  // The counts add up to the total asserted above: 37 + 67 + 50 + 11 + 3 = 168. Adding or removing
  // a pattern means changing both numbers.
  EXPECT_EQ(by_length, (std::map<std::size_t, int>{{1, 37}, {2, 67}, {3, 50}, {4, 11}, {5, 3}}));
  EXPECT_EQ(f.patterns[0].find, "chchh");
  // A repeated find is allowed, and this one is expected. It also means first_replacements() has
  // fewer entries than the document has patterns.
  EXPECT_EQ(std::count_if(f.patterns.begin(), f.patterns.end(), [](auto& p) { return p.find == "tth"; }), 2);
  // Pretty-printed with two spaces and LF line ends.
  const std::string text = read_document("core/data/rules/regex.json");
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_NE(text.find("\n  \"patterns\": [\n    {\n      \"find\": \"chchh\""), std::string::npos);
}

TEST(SearchRules, EveryReplacementCompiles) {
  for (const FilePattern& p : search_rules().patterns) {
    // The group is needed because a replacement may hold a top-level alternation; without it ^
    // would bind only to the first branch and $ only to the last. Quiet keeps RE2 from logging, so
    // a bad pattern shows up only in the message below.
    RE2 re("^(?:" + p.replace + std::string(kConjunctSuffix) + ")$", RE2::Quiet);
    EXPECT_TRUE(re.ok()) << p.find << ": " << re.error();
  }
}

TEST(SearchRules, PrintedRowsStandExactly) {
  const std::string zw = "[\u200C\u200D]";
  // Where this is followed by "?" in the rows below, the "?" applies to the last code point alone.
  // So হ and the hasanta stay required and just the non-joiner U+200C is optional.
  const std::string h = "\u09B9\u09CD\u200C";
  const std::map<std::string, std::string> rows = {
      {"0", "(০|(0)|(শূন্য))"}, {"1", "(১|(1)|(এক))"}, {"2", "(২|(2)|(দুই))"},
      {"3", "(৩|(3)|(তিন))"}, {"4", "(৪|(4)|(চার))"}, {"5", "(৫|(5)|(পাঁচ))"},
      {"6", "((6)|৬|(ছ\u09DF))"}, {"7", "(৭|(7)|(সাত))"}, {"8", "(৮|(8)|(আট))"},
      {"9", "(৯|(9)|(ন\u09DF))"}, {"`", ""},
      {"a", "(([অএ]্যা?)|[আএ]|(" + zw + "?(্য)?া)|(\u09DFা))"}, {"b", "ব"}, {"c", "([চছ])"},
      {"d", "([দড])"}, {"e", "((এ্যা?)|[এে]|(" + zw + "?(্য)া)|(\u09DFে))"}, {"f", "ফ"},
      {"g", "(গ|(জ্ঞ))"}, {"h", "(হ|ঃ|(" + h + "?))"}, {"i", "([ইঈিী]|(\u09DF[িী]))"},
      {"j", "([জয]|(জ\u09BC))"}, {"k", "ক"}, {"l", "ল"}, {"m", "ম"}, {"n", "([নণঁঙঞং])"},
      {"o", "(([ওোঅ]|(অ্য)|(\u09DFো?))?)"}, {"p", "প"}, {"q", "ক"},
      {"r", "([র\u09DC\u09DD]|(হ্র))"}, {"s", "([সশষ])"}, {"t", "([তটৎ])"},
      {"u", "([উঊুূ]|(\u09DF[ুূ]))"}, {"v", "ভ"}, {"w", "(ও|(ও\u09DF)|(্ব))"}, {"x", "((ক্স)|ষ)"},
      {"y", "(\u09DF|(ই\u09DF)|(" + zw + "?্য))"}, {"z", "(জ|য|(জ\u09BC)|(" + zw + "?্য))"},
      {"kh", "(খ|(ক্ষ)|(ক্?(হ|ঃ|(" + h + "?))))"}, {"t``", "ৎ"},
  };
  const auto m = first_replacements();
  for (const auto& [find, replace] : rows) {
    // Stops the test before at(), which would throw for a find that is missing.
    ASSERT_TRUE(m.count(find)) << find;
    EXPECT_EQ(m.at(find), replace) << find;
  }
  // The result is dereferenced without a check because the loop above has already asserted that
  // "o" is there.
  const FilePattern& o = *std::find_if(search_rules().patterns.begin(), search_rules().patterns.end(),
                                       [](auto& p) { return p.find == "o"; });
  ASSERT_EQ(o.rules->size(), 1u);
  const FileRule& rule = (*o.rules)[0];
  // The same alternatives as the plain replacement for "o" but without its outer "?". Plain "o"
  // may match nothing at all, whereas under this rule a vowel has to be present.
  EXPECT_EQ(rule.replace, "([ওোঅ]|(অ্য)|(\u09DFো?))");
  ASSERT_EQ(rule.matches.size(), 1u);
  EXPECT_EQ(rule.matches[0].type, "prefix");
  EXPECT_EQ(rule.matches[0].scope, "punctuation");
  // The value must be present and empty, which differs from an absent one. The negative field is
  // likewise the text "FALSE", not a boolean.
  EXPECT_EQ(rule.matches[0].value, std::optional<std::string>(""));
  EXPECT_EQ(rule.matches[0].negative, std::optional<std::string>("FALSE"));
}

// Every way of typing a find (each letter the phonetic rules read by case
// in either case) converts to Bangla that the find's search pattern
// matches, at the start of a word and after a consonant.
TEST(SearchRules, MatchEverySpellingOfThePhoneticRules) {
  auto search = parse_rule_file(read_document("core/data/rules/regex.json"), true);
  ASSERT_TRUE(search) << search.error().detail;
  const PhoneticParser& phonetic = builtin_phonetic_parser();
  const std::string case_sensitive = "oiudgjnrstyz";
  int checked = 0;
  for (const auto& [find, replace] : first_replacements()) {
    // Grows all the casings letter by letter: each letter in case_sensitive doubles the list, and
    // any other letter is just appended. For "tth" this gives tth, tTh, Tth and TTh, since h is
    // not read by case.
    std::vector<std::string> variants = {""};
    for (char c : find) {
      std::vector<std::string> next;
      for (const std::string& v : variants) {
        next.push_back(v + c);
        // Subtracting 32 turns an ASCII lower-case letter into its capital, as in 'o' (111) to 'O'
        // (79). This holds because case_sensitive lists lower-case letters only.
        if (case_sensitive.find(c) != std::string::npos) next.push_back(v + char(c - 32));
      }
      variants = std::move(next);
    }
    // "m" joins no find with these first letters, in either document.
    const bool after_m = std::string("tpbnvmlf").find(find[0]) == std::string::npos;
    // "kh" is tried both alone and as "mkh", while "tth" is tried only alone because it begins
    // with t.
    for (const std::string& prefix : after_m ? std::vector<std::string>{"", "m"} : std::vector<std::string>{""}) {
      // Built once from the find as written and then held against every casing, so one search
      // pattern has to cover all the Bangla those casings produce.
      const RE2 re("^(?:" + parse_phonetic(*search, prefix + find) + ")$");
      ASSERT_TRUE(re.ok()) << find;
      for (const std::string& v : variants) {
        const std::string bangla = parse_phonetic(phonetic, prefix + v);
        // An x at the start is এক্স, the letter's name, which the search
        // for x leaves to the plain conversion.
        if (prefix.empty() && find[0] == 'x') continue;
        EXPECT_TRUE(RE2::FullMatch(bangla, re)) << prefix << v << " -> " << bangla;
        ++checked;
      }
    }
  }
  // Guards against a pass with nothing checked, as would happen if the loops ran over few or no
  // finds.
  EXPECT_GT(checked, 500);
}

TEST(Suffixes, FormAndFixedMembers) {
  const std::string text = read_document("core/data/rules/suffix.json");
  // The whole document is a single line, without even a final newline.
  EXPECT_EQ(text.find('\n'), std::string::npos);
  auto doc = json::parse(text);
  ASSERT_TRUE(doc) << doc.error().detail;
  ASSERT_TRUE(doc->is_object());
  std::map<std::string, std::string> m;
  std::map<std::size_t, int> by_length;
  for (const auto& [key, value] : doc->members) {
    ASSERT_TRUE(value.is_string()) << key;
    // emplace reports false for a key already held, so a repeated suffix fails here instead of
    // silently replacing the first one.
    EXPECT_TRUE(m.emplace(key, value.string).second) << key << " twice";
    EXPECT_TRUE(key.size() >= 1 && key.size() <= 13 &&
                std::all_of(key.begin(), key.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        << key;
    EXPECT_EQ(value.string.find("\u09BC"), std::string::npos) << key;
    ++by_length[key.size()];
  }
  // These two counts match the fixed table below, which holds all 5 one-letter and all 14
  // two-letter keys. A new short suffix therefore needs a row there and a new count here.
  EXPECT_EQ(by_length[1], 5);
  EXPECT_EQ(by_length[2], 14);
  EXPECT_GT(m.size(), 600u);
  const std::map<std::string, std::string> fixed = {
      {"i", "ই"}, {"r", "র"}, {"o", "ও"}, {"e", "ে"}, {"y", "\u09DF"}, {"ei", "েই"}, {"ta", "টা"},
      {"ti", "টি"}, {"te", "তে"}, {"ro", "রও"}, {"yi", "\u09DFই"}, {"eo", "েও"}, {"ke", "কে"},
      {"yo", "\u09DFও"}, {"ri", "রই"}, {"re", "রে"}, {"ra", "রা"}, {"er", "ের"}, {"ye", "\u09DFে"},
      {"der", "দের"}, {"gon", "গণ"}, {"gulo", "গুলো"}, {"somuhote", "সমূহতে"},
      {"khanayo", "খানা\u09DFও"},
  };
  // For a missing key, operator[] adds an empty string, which then fails the comparison. Because
  // it can add entries, the size is checked before this loop.
  for (const auto& [k, v] : fixed) EXPECT_EQ(m[k], v) << k;
}

TEST(SpellingFixes, SixteenPairsBehindThreeComments) {
  const std::string text = read_document("core/data/english/spelling-fixes.tsv");
  // Counts UTF-8 bytes, comments included, so even a reworded comment that changes the length
  // needs a new number here.
  EXPECT_EQ(text.size(), 861u);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  std::size_t lines = 0, comments = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    // Every line, the last one too, must end in a newline. This has to be an ASSERT: with npos,
    // end + 1 wraps to 0 and the loop would start over without end.
    ASSERT_NE(end, std::string::npos);
    // Refuses blank lines, so each line counted is either a comment or a pair.
    ASSERT_GT(end, at);
    if (text[at] == '#') ++comments;
    ++lines;
    at = end + 1;
  }
  EXPECT_EQ(comments, 3u);
  // 3 comments and 16 pairs.
  EXPECT_EQ(lines, 19u);
  // In file order; ড় is the one code point U+09DC.
  const std::vector<SpellingFix> expected = {
      {"আরবী", "আরবি"},       {"ইংরেজী", "ইংরেজি"},   {"এখানকরা", "এখানকার"},
      {"খুশী", "খুশি"},       {"জাপানী", "জাপানি"},   {"তরকারী", "তরকারি"},
      {"পাখী", "পাখি"},       {"ফারসী", "ফারসি"},     {"বাঙালী", "বাঙালি"},
      {"বা\u09DCী", "বা\u09DCি"}, {"বিদেশী", "বিদেশি"}, {"বু\u09DCী", "বু\u09DCি"},
      {"বেশী", "বেশি"},       {"শা\u09DCী", "শা\u09DCি"}, {"সরকারী", "সরকারি"},
      {"হাতী", "হাতি"}};
  EXPECT_EQ(parse_spelling_fixes(text), expected);
}

}  // namespace
}  // namespace kiv::core

namespace kiv::core {
namespace {

TEST(Autocorrect, MisspellingsConvertToTheirWords) {
  auto doc = json::parse(read_document("core/data/rules/autocorrect.json"));
  ASSERT_TRUE(doc) << doc.error().detail;
  std::map<std::string, std::string> m;
  for (const auto& [k, v] : doc->members) {
    ASSERT_TRUE(v.is_string()) << k;
    EXPECT_TRUE(m.emplace(k, v.string).second) << k;
  }
  // The values are in phonetic typing notation, not Bangla: they are meant to go through the
  // phonetic parser, as the loop below does with the written list. Keys are matched exactly,
  // including capitals and punctuation.
  EXPECT_EQ(m["1st"], "1m");
  EXPECT_EQ(m[".com"], ".`kom");
  EXPECT_EQ(m["Nirupon"], "nirUpoN");
  EXPECT_EQ(m["abdullah"], "abdullah,,");
  EXPECT_EQ(m["OK"], "OK");
  const std::string list = read_document("core/data/lang/autocorrect-words.tsv");
  const PhoneticParser& p = builtin_phonetic_parser();
  int rows = 0;
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t end = list.find('\n', at);
    const std::string line = list.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    // Each row is roman, notation, word. For "a", "bc", "d" joined by tabs, t1 is 1 and t2 is 4,
    // so the notation starts at 2 and has 4 - 1 - 1 = 2 bytes.
    const std::size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
    const std::string roman = line.substr(0, t1), notation = line.substr(t1 + 1, t2 - t1 - 1),
                      word = line.substr(t2 + 1);
    // An entry earns its place only if the roman spelling does not already convert to the word by
    // itself.
    EXPECT_NE(parse_phonetic(p, roman), word) << roman << " needs no correction";
    EXPECT_EQ(parse_phonetic(p, notation), word) << notation;
    // The JSON document must carry the same notation as the written list, so the two have to be
    // changed together. A key absent from the JSON reads as empty and fails.
    EXPECT_EQ(m[roman], notation) << roman;
    ++rows;
  }
  EXPECT_GT(rows, 50);
}

TEST(EnglishWords, FormRowsAndBanglaFirstWords) {
  const std::string text = read_document("core/data/english/english-words.json");
  // Unlike regex.json, this document has CRLF line ends: a bracket, two line-end bytes and two
  // spaces of indent make up the 5 bytes.
  EXPECT_EQ(text.substr(0, 5), "[\r\n  ");
  auto doc = json::parse(text);
  ASSERT_TRUE(doc) << doc.error().detail;
  ASSERT_TRUE(doc->is_array());
  std::map<std::string, std::pair<std::vector<std::string>, bool>> rows;
  std::string previous;
  for (const json::Value& e : doc->items) {
    const json::Value* en = e.find("en");
    const json::Value* bn = e.find("bn");
    ASSERT_TRUE(en && en->is_string() && bn && bn->is_array());
    // As previous starts empty and the comparison is strict, this one check makes the keys
    // non-empty, unique and in byte order.
    EXPECT_GT(en->string, previous);
    previous = en->string;
    EXPECT_TRUE(en->string.size() <= 16 &&
                std::all_of(en->string.begin(), en->string.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        << en->string;
    std::vector<std::string> spellings;
    for (const json::Value& b : bn->items) spellings.push_back(b.string);
    EXPECT_FALSE(spellings.empty()) << en->string;
    const json::Value* first = e.find("banglaFirst");
    // An entry without "banglaFirst" counts as false, so the flag need only be written where it is
    // true.
    rows[en->string] = {spellings, first != nullptr && first->boolean};
  }
  EXPECT_GT(rows.size(), 1000u);
  using V = std::vector<std::string>;
  EXPECT_EQ(rows["able"].first, V{"এবল"});
  EXPECT_EQ(rows["academic"].first, (V{"একাডেমিক", "অ্যাকাডেমিক"}));
  EXPECT_EQ(rows["email"].first, (V{"ইমেইল", "ই-মেইল", "ইমেল"}));
  EXPECT_EQ(rows["losangeles"].first, V{"লস অ্যাঞ্জেলেস"});
  EXPECT_EQ(rows["school"].first, V{"স্কুল"});
  EXPECT_EQ(rows["usa"].first, (V{"ইউএসএ", "যুক্তরাষ্ট্র", "আমেরিকা"}));
  EXPECT_EQ(rows["x"].first, V{"এক্স"});
  EXPECT_EQ(rows["zurich"].first, V{"জুরিখ"});
  EXPECT_FALSE(rows["school"].second);
  for (const char* w : {"age", "ai", "bad", "base", "chad", "chile", "data", "day", "fire", "gel", "hat",
                        "hate", "hater", "here", "jam", "jug", "kochi", "mali", "man", "map", "math",
                        "mile", "more", "much", "name", "pan", "pay", "ram", "rat", "rate", "ray", "sale",
                        "sheet", "take", "tap", "teen", "tin", "to", "vat"}) {
    // Checked first so that a missing word is told apart from one that lacks the flag; rows[w]
    // would add a missing word with the flag false.
    ASSERT_TRUE(rows.count(w)) << w;
    EXPECT_TRUE(rows[w].second) << w;
  }
}

// The rows of a written list: tab-separated fields, comments and blank
// lines left out.
std::vector<std::vector<std::string>> written_rows(const char* relative) {
  std::vector<std::vector<std::string>> rows;
  const std::string text = read_document(relative);
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    // The last line may lack its newline. Setting end to the size still yields that line, and at
    // then passes the size and ends the loop.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    for (std::size_t from = 0;;) {
      const std::size_t tab = line.find('\t', from);
      // When no tab is left, the length is far too large and substr cuts it at the end of the
      // line. Empty fields are kept, so two tabs in a row give an empty field, and a row always
      // has at least one field.
      fields.push_back(line.substr(from, tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    rows.push_back(std::move(fields));
  }
  return rows;
}

// Each Bangla spelling of the English list can be typed back: it is a
// well-formed word (each word of it, for a spelling of several), and one of
// the roman spellings the reverse transliterator proposes for it converts
// to it by the phonetic rules or finds it through its search pattern.
TEST(EnglishWords, EverySpellingComesBackThroughTheRules) {
  auto search = parse_rule_file(read_document("core/data/rules/regex.json"), true);
  ASSERT_TRUE(search) << search.error().detail;
  // Holds pointers, so the parsed search rules must stay alive as long as it is in use.
  const kiv::data::Parsers parsers{&builtin_phonetic_parser(), &*search};
  auto doc = json::parse(read_document("core/data/english/english-words.json"));
  ASSERT_TRUE(doc) << doc.error().detail;
  std::size_t spellings = 0;
  for (const json::Value& e : doc->items) {
    const std::string& en = e.find("en")->string;
    for (const json::Value& b : e.find("bn")->items) {
      ++spellings;
      std::string part;
      // Runs one step past the last byte so that the end closes a word just as a space or hyphen
      // does; ই-মেইল is checked as ই and মেইল. Going byte by byte is sound because UTF-8 never
      // uses ASCII values inside a longer character.
      for (std::size_t at = 0; at <= b.string.size(); ++at) {
        if (at < b.string.size() && b.string[at] != ' ' && b.string[at] != '-') {
          part += b.string[at];
          continue;
        }
        // Keys are proposed for and compared with the normalised form, which may differ in bytes
        // from the spelling in the list.
        const std::string word = normalize_bangla_text(part);
        part.clear();
        ASSERT_TRUE(kiv::data::is_valid_bangla_word(word)) << en << ": " << b.string;
        bool back = false;
        // At most 8 proposals are asked for and one that leads back is enough. key_finds_word
        // first tries the exact phonetic conversion, then a match of the whole word against the
        // key's search pattern.
        for (const auto& r : kiv::data::roman_spellings(word, 8)) {
          if ((back = kiv::data::key_finds_word(parsers, r.key, word))) break;
        }
        EXPECT_TRUE(back) << en << ": " << word;
      }
    }
  }
  EXPECT_GT(spellings, 4000u);
}

// The written English words: sorted, each once, of the English list's key
// form, with spellings or "-" and at most the one flag.
TEST(EnglishWords, WrittenWordsAreSortedAndWellFormed) {
  const auto rows = written_rows("core/data/lang/english-words.tsv");
  ASSERT_GT(rows.size(), 2500u);
  std::string previous;
  for (const auto& r : rows) {
    ASSERT_GE(r.size(), 2u) << r[0];
    EXPECT_LE(r.size(), 3u) << r[0];
    if (r.size() == 3) {
      EXPECT_EQ(r[2], "banglaFirst") << r[0];
    }
    EXPECT_GT(r[0], previous);
    previous = r[0];
    EXPECT_TRUE(r[0].size() <= 16 && std::all_of(r[0].begin(), r[0].end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        << r[0];
    // Spellings are separated by single semicolons, with none at the end. The empty test comes
    // first because back() may not be called on an empty string.
    EXPECT_FALSE(r[1].empty() || r[1].find(";;") != std::string::npos || r[1].back() == ';') << r[0];
  }
}

// The written misspellings: sorted, each once, in lower case (the form the
// pipeline looks up), and none an English word of the list: the English
// rows of such a spelling take the place of its correction.
TEST(Autocorrect, WrittenSpellingsAreSortedAndNoEnglishWord) {
  auto doc = json::parse(read_document("core/data/english/english-words.json"));
  ASSERT_TRUE(doc) << doc.error().detail;
  std::set<std::string> english;
  for (const json::Value& e : doc->items) english.insert(e.find("en")->string);
  const auto rows = written_rows("core/data/lang/autocorrect-words.tsv");
  EXPECT_GT(rows.size(), 3000u);
  std::string previous;
  for (const auto& r : rows) {
    ASSERT_EQ(r.size(), 3u) << r[0];
    // The strict comparison also rules out an empty key, which the all_of test below would let
    // through.
    EXPECT_GT(r[0], previous);
    previous = r[0];
    EXPECT_TRUE(std::all_of(r[0].begin(), r[0].end(), [](char c) { return c >= 'a' && c <= 'z'; })) << r[0];
    EXPECT_FALSE(english.count(r[0])) << r[0];
  }
}

}  // namespace
}  // namespace kiv::core
