#include <gtest/gtest.h>

#include <algorithm>

#include "core/src/base/utf.h"
#include "core/src/suggest/engine.h"
#include "core/src/testing/tiny_engine.h"
#include "core/src/text/bangla_chars.h"

namespace kiv::core {
namespace {

using Texts = std::vector<std::string>;

SuggestOptions options(TypingMode mode = TypingMode::Dictionary, uint64_t max = 7) {
  SuggestOptions o;
  o.typing_mode = mode;
  o.max_suggestions = max;
  return o;
}

class Pipeline : public ::testing::Test {
 protected:
  Suggestions suggest(std::string_view roman, const SuggestOptions& o = options()) {
    return engine_->suggestions(roman, o, {});
  }
  Texts candidates(std::string_view roman, const SuggestOptions& o = options()) {
    return suggest(roman, o).candidates;
  }

  std::shared_ptr<Engine> engine_ = testing::make_engine(testing::fixture_engine_data());
};

TEST_F(Pipeline, EmptyInputGivesAnEmptySet) {
  EXPECT_EQ(suggest(""), Suggestions{});
  EXPECT_EQ(suggest("", options(TypingMode::PhoneticOnly)), Suggestions{});
}

TEST_F(Pipeline, WholeRecordForOneInput) {
  const Suggestions s = suggest("bol");
  EXPECT_EQ(s.roman, "bol");
  EXPECT_EQ(s.phonetic, "বল");
  EXPECT_EQ(s.candidates, (Texts{"বলে", "বলো", "বলল", "ভালো", "বল"}));
  EXPECT_EQ(s.selected_index, 0u);
  EXPECT_TRUE(s.not_standard.empty());
}

TEST_F(Pipeline, WherePlainStandsInEachMode) {
  // "bol" converts to বল, which the dictionary lacks; "ma" to মা, which it has.
  EXPECT_EQ(candidates("bol", options(TypingMode::Dictionary, 3)), (Texts{"বলে", "বলো", "বল"}));
  EXPECT_EQ(candidates("bol", options(TypingMode::PhoneticFirst, 3)), (Texts{"বল", "বলে", "বলো"}));
  EXPECT_EQ(candidates("bol", options(TypingMode::PhoneticOnly)), (Texts{"বল"}));
  EXPECT_EQ(candidates("ma", options(TypingMode::Dictionary)), (Texts{"মা"}));
  EXPECT_EQ(candidates("ma", options(TypingMode::PhoneticFirst)), (Texts{"মা"}));

  engine_->set_user_words({{"bol", "বোল"}});
  EXPECT_EQ(candidates("bol", options(TypingMode::Dictionary, 3)), (Texts{"বোল", "বলে", "বল"}));
  EXPECT_EQ(candidates("bol", options(TypingMode::PhoneticFirst, 3)), (Texts{"বোল", "বল", "বলে"}));
  EXPECT_EQ(candidates("bol", options(TypingMode::PhoneticOnly)), (Texts{"বোল"}));
  // With room for one, plain wins over the user word in both list modes.
  EXPECT_EQ(candidates("bol", options(TypingMode::Dictionary, 1)), (Texts{"বল"}));
  EXPECT_EQ(candidates("bol", options(TypingMode::PhoneticFirst, 1)), (Texts{"বল"}));
}

TEST(PipelineLimit, ClampedToOneToNine) {
  testing::TinyData tiny;
  tiny.words = {{"বা", 60}};
  // Eleven words that "ba" may stand for; its plain conversion বা is not
  // among them.
  tiny.dictionary = {"বআ",  "বএ",  "ব\u09DFা", "ব্যা", "ব্বা", "ব্মা",
                     "বৃা",  "বঁা",  "বঅ্য",    "বঅ্যা", "বএ্য"};
  auto engine = testing::make_engine(tiny.engine_data());
  for (const bool smart : {true, false}) {
    SuggestOptions o = options(TypingMode::Dictionary, 0);
    o.smart_suggestions = smart;
    EXPECT_EQ(engine->suggestions("ba", o, {}).candidates, (Texts{"বা"}));
    o.max_suggestions = 15;
    EXPECT_EQ(engine->suggestions("ba", o, {}).candidates.size(), 9u);
    o.max_suggestions = 9;
    EXPECT_EQ(engine->suggestions("ba", o, {}).candidates.size(), 9u);
  }
}

TEST(PipelineSigns, NoCandidateStartsWithTheSignOfALetterBeforeIt) {
  testing::TinyData tiny;
  tiny.words = {{"ওদের", 60}};
  // A lone vowel sign in the dictionary joins the suffix "der" as "োদের".
  tiny.dictionary = {"ওদের", "ো"};
  auto engine = testing::make_engine(tiny.engine_data());
  const Texts oder = engine->suggestions("oder", options(TypingMode::Dictionary), {}).candidates;
  EXPECT_NE(std::find(oder.begin(), oder.end(), "ওদের"), oder.end());
  for (const std::string& text : oder) {
    size_t pos = 0;
    EXPECT_FALSE(is_bangla_sign(decode_utf8(text, pos))) << text;
  }
  // The lone sign itself stays, for the word before the caret.
  const Texts o = engine->suggestions("o", options(TypingMode::Dictionary), {}).candidates;
  EXPECT_NE(std::find(o.begin(), o.end(), "ো"), o.end());
}

TEST_F(Pipeline, UserWordsIgnoreCaseAndKeepTheAffixes) {
  engine_->set_user_words({{"Ami", "আমি নিজে"}, {"12", "বারো"}});
  EXPECT_EQ(candidates("AMI")[0], "আমি নিজে");
  EXPECT_EQ(candidates("ami")[0], "আমি নিজে");
  EXPECT_EQ(candidates("(ami)")[0], "(আমি নিজে)");
  // No letters: the user word and plain, nothing ranked.
  EXPECT_EQ(candidates("12"), (Texts{"বারো", "১২"}));
  EXPECT_EQ(candidates("!!"), (Texts{"!!"}));
  engine_->set_user_words({});
  EXPECT_EQ(candidates("ami")[0], "আমি");
}

TEST_F(Pipeline, EnglishRowsStandByTheirFlag) {
  // school's row leads; kore's waits for the Bangla reading করে.
  EXPECT_EQ(candidates("school"), (Texts{"স্কুল", "সছুল"}));
  EXPECT_EQ(candidates("kore"), (Texts{"করে", "কোরে", "করা"}));
  engine_->set_user_words({{"school", "ইশকুল"}, {"kore", "কোর"}});
  EXPECT_EQ(candidates("school"), (Texts{"ইশকুল", "স্কুল", "সছুল"}));
  EXPECT_EQ(candidates("kore"), (Texts{"কোর", "করে", "কোরে", "করা"}));
  // The waiting row keeps its place when the list is cut.
  EXPECT_EQ(candidates("kore", options(TypingMode::Dictionary, 3)), (Texts{"কোর", "কোরে", "করে"}));

  SuggestOptions no_english = options();
  no_english.english_words = false;
  EXPECT_EQ(candidates("school", no_english), (Texts{"ইশকুল", "সছুল"}));
  EXPECT_EQ(candidates("(schoolta)")[0], "(স্কুলটা)");
}

TEST_F(Pipeline, AutocorrectOnlyWithoutEnglishRows) {
  EXPECT_EQ(candidates("zoom"), (Texts{"জুম", "যুম"}));
  EXPECT_EQ(candidates("(zoom)")[0], "(জুম)");
  EXPECT_EQ(candidates("1st")[0], "১ম");
}

TEST_F(Pipeline, MisspellingsGiveWayToTheirFix) {
  // sorkarI converts to the misspelling সরকারী.
  const Suggestions dictionary = suggest("sorkarI");
  EXPECT_EQ(dictionary.candidates, (Texts{"সরকারই", "সরকারি", "সরকারী"}));
  EXPECT_EQ(dictionary.not_standard, (std::vector<size_t>{2}));

  const Suggestions first = suggest("sorkarI", options(TypingMode::PhoneticFirst));
  EXPECT_EQ(first.candidates, (Texts{"সরকারি", "সরকারী", "সরকারই"}));
  EXPECT_EQ(first.not_standard, (std::vector<size_t>{1}));
  EXPECT_EQ(first.selected_index, 0u);

  // Plain survives the cut, also past its own fix.
  const Suggestions one = suggest("sorkarI", options(TypingMode::Dictionary, 1));
  EXPECT_EQ(one.candidates, (Texts{"সরকারী"}));
  EXPECT_EQ(one.not_standard, (std::vector<size_t>{0}));
  const Suggestions only = suggest("sorkarI", options(TypingMode::PhoneticOnly));
  EXPECT_EQ(only.candidates, (Texts{"সরকারী"}));
  EXPECT_EQ(only.not_standard, (std::vector<size_t>{0}));

  // A user word that is a misspelling is replaced in place.
  engine_->set_user_words({{"hati", "হাতী"}});
  const Suggestions user = suggest("hati");
  EXPECT_EQ(user.candidates[0], "হাতি");
  EXPECT_TRUE(user.not_standard.empty());
}

TEST_F(Pipeline, TheRememberedPickIsSelected) {
  engine_->commit("বলো", "bol");
  EXPECT_EQ(suggest("bol").selected_index, 1u);
  EXPECT_EQ(suggest("(bol)").selected_index, 1u);

  SuggestOptions forget = options();
  forget.remember_picks = false;
  EXPECT_EQ(suggest("bol", forget).selected_index, 0u);

  engine_->memory().remember("bol", "বোলা");  // no longer among the candidates
  EXPECT_EQ(suggest("bol").selected_index, 0u);

  engine_->commit("সরকারী", "sorkarI");  // a misspelling selects its fix
  EXPECT_EQ(suggest("sorkarI").selected_index, 1u);

  engine_->set_user_words({{"sorkari", "সরকারই"}});  // a user word leads instead
  EXPECT_EQ(suggest("sorkarI").selected_index, 0u);
}

}  // namespace
}  // namespace kiv::core
