/*
 * Pins the JSON text of the settings: the exact form the writer gives, the texts the reader takes
 * and the ones it refuses. Writer and reader are also run against each other, so a written record
 * must read back equal. The two tables pair a text with a check on the record or with a fragment
 * of the error message. A refused text must also make read_settings_or_default give the defaults.
 */
#include "core/src/records/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kiv::core {
namespace {

// Compared byte for byte, so key order, the lack of spaces and the number form (18.0, not 18)
// count. A setting that is added, renamed or moved must change here too. The adjacent raw strings
// join into one text.
constexpr const char* kDefaultCompact =
    R"({"typingMode":"dictionary","maxSuggestions":7,"rememberPicks":true,"englishWords":true,)"
    R"("banglaDigits":true,"dariFullStop":true,"enterAddsNewline":false,"saveHistory":true,)"
    R"("historyRetentionDays":0,"excludedApps":["com.apple.Passwords","com.apple.keychainaccess",)"
    R"("com.1password.1password","1password.exe","bitwarden.exe","keepass.exe","keepassxc.exe",)"
    R"("keepassxc","bitwarden","com.bitwarden.desktop"],"fontSize":18.0,"candidateTheme":"system",)"
    R"("candidateStyle":"guided","crownColor":"navy","appTheme":"light","keyboardLayout":"phonetic",)"
    R"("fixedVowelForming":true,"fixedOldReph":true,"fixedChandraFix":true,"fixedOldKarOrder":false,)"
    R"("fixedTraditionalKar":false,"spellIgnoreSingle":true,"spellIgnoreNumbers":true,)"
    R"("spellIgnoreAssamese":true,"spellIgnoreAncient":true,"richSuggestions":true,)"
    R"("smartSuggestions":true,"nextWord":true,"learnFromTyping":true,"shareLearning":false,)"
    R"("checkWriting":true,"checkEnglish":true})";

TEST(Settings, DefaultCompactFormKeyForKey) {
  EXPECT_EQ(write_settings(default_settings(), json::Form::Compact), kDefaultCompact);
  auto back = read_settings(kDefaultCompact);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, default_settings());
}

TEST(Settings, PrettyFormReadsBack) {
  Settings s;
  s.typing_mode = TypingMode::PhoneticOnly;
  s.excluded_apps = {};
  s.font_size = 20.5;
  const std::string text = write_settings(s, json::Form::Pretty);
  // rfind from position 0 can match only at the start, so this is a prefix test: two-space indent,
  // typingMode first.
  EXPECT_EQ(text.rfind("{\n  \"typingMode\": \"phoneticOnly\",\n", 0), 0u);
  EXPECT_NE(text.find("\"excludedApps\": [],"), std::string::npos);
  EXPECT_NE(text.back(), '\n');
  auto back = read_settings(text);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, s);
}

// Missing keys keep their defaults, unknown keys are skipped whatever their value, and an array
// fills the fields by position.
TEST(Settings, AcceptedTexts) {
  struct Case {
    const char* text;
    void (*check)(const Settings&);
  } cases[] = {
      {"{}", [](const Settings& s) { EXPECT_EQ(s, default_settings()); }},
      {" [] ", [](const Settings& s) { EXPECT_EQ(s, default_settings()); }},
      {R"({"typingMode":{"phoneticOnly":null}})",
       [](const Settings& s) { EXPECT_EQ(s.typing_mode, TypingMode::PhoneticOnly); }},
      {R"({"fontSize":20})", [](const Settings& s) {
         // A whole number is taken for the floating field, but it is written back with a fraction:
         // 20 becomes 20.0.
         EXPECT_EQ(s.font_size, 20.0);
         EXPECT_NE(write_settings(s, json::Form::Compact).find("\"fontSize\":20.0"), std::string::npos);
       }},
      {R"({"historyRetentionDays":4294967295})",
       [](const Settings& s) { EXPECT_EQ(s.history_retention_days, 4294967295u); }},
      {R"({"excludedApps":[]})", [](const Settings& s) { EXPECT_TRUE(s.excluded_apps.empty()); }},
      {R"({"junk":{"a":[[1,{"b":null}]]},"maxSuggestions":0,"x":null})", [](const Settings& s) {
         EXPECT_EQ(s.max_suggestions, 0u);
       }},
      {R"(["phoneticFirst",5])", [](const Settings& s) {
         // By position, "phoneticFirst" goes to typingMode and 5 to maxSuggestions. The array ends
         // there, so the third field keeps its default, true.
         EXPECT_EQ(s.typing_mode, TypingMode::PhoneticFirst);
         EXPECT_EQ(s.max_suggestions, 5u);
         EXPECT_TRUE(s.remember_picks);
       }},
      {R"({"excludedApps":["A.exe","a.exe","A.exe"]})", [](const Settings& s) {
         // The list is kept as given: no duplicate is dropped and letter case is not folded.
         EXPECT_EQ(s.excluded_apps, (std::vector<std::string>{"A.exe", "a.exe", "A.exe"}));
       }},
  };
  for (const auto& c : cases) {
    auto s = read_settings(c.text);
    ASSERT_TRUE(s.ok()) << c.text << ": " << s.error().detail;
    c.check(*s);
  }
}

// A known key is strict: null does not count as missing, 7.0 is no integer, and a repeat is an
// error. 4294967296 is one above the largest 32-bit value, which the accepted texts include. A
// byte order mark is not skipped.
TEST(Settings, RejectedTexts) {
  std::string thirty_three = "[";
  // Builds 33 elements, one more than the 32 keys of the compact form: a string for typingMode,
  // then 32 times true.
  for (int i = 0; i < 33; ++i) thirty_three += i ? ",true" : "\"dictionary\"";
  thirty_three += "]";
  struct Case {
    std::string text;
    const char* fragment;
  } cases[] = {
      {"", "EOF"},
      {R"({"typingMode":"Dictionary"})", "unknown variant `Dictionary`"},
      {R"({"maxSuggestions":7.0})", "invalid type"},
      {R"({"maxSuggestions":-1})", "invalid value"},
      {R"({"historyRetentionDays":4294967296})", "invalid value"},
      {R"({"saveHistory":null})", "invalid type: null"},
      {R"({"excludedApps":null})", "invalid type: null"},
      {R"({"fontSize":null})", "invalid type: null"},
      {R"({"fontSize":1,"fontSize":2})", "duplicate field `fontSize`"},
      {"\xEF\xBB\xBF{}", "expected value"},
      {R"({"typingMode":5})", "invalid type"},
      {R"({} {})", "trailing characters"},
      {"\"dictionary\"", "invalid type"},
      {thirty_three, "trailing characters"},
  };
  for (const auto& c : cases) {
    auto s = read_settings(c.text);
    ASSERT_FALSE(s.ok()) << c.text;
    EXPECT_NE(s.error().detail.find(c.fragment), std::string::npos) << c.text << " -> " << s.error().detail;
    EXPECT_NE(s.error().detail.find(" at line "), std::string::npos) << s.error().detail;
    // One bad key costs the whole text: the fields that did read are not kept.
    EXPECT_EQ(read_settings_or_default(c.text), default_settings());
  }
}

// JSON has no infinity, so the writer puts null, which the reader refuses for a number. The
// fallback then loses the valid maxSuggestions of 3 as well and gives the default 7.
TEST(Settings, NonFiniteFontSizeWritesNullAndFallsBack) {
  Settings s;
  s.font_size = std::numeric_limits<double>::infinity();
  s.max_suggestions = 3;
  const std::string text = write_settings(s, json::Form::Compact);
  EXPECT_NE(text.find("\"fontSize\":null"), std::string::npos);
  EXPECT_FALSE(read_settings(text).ok());
  EXPECT_EQ(read_settings_or_default(text), default_settings());
}

}  // namespace
}  // namespace kiv::core
