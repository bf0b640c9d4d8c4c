/*
 * Builds tiny engines from hand-written word lists and checks which words ranking finds for a
 * typed core, what each one costs and in what order they come. A test fills tiny_ and then ranks a
 * core; the first such call builds the engine from that data. The number beside a word is its
 * model cost, and the expected scores take it as minus a twentieth: 80 gives -4.0 and 100 gives
 * -5.0, so a lower number means a more frequent word. The collection cost is then subtracted, and
 * roman-key and learned bonuses are added.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/src/suggest/engine.h"
#include "core/src/testing/tiny_engine.h"

namespace kiv::core {
namespace {

using testing::find_ranked;
using testing::TinyData;
using Kind = CandidateKind;

// "bol" converts to বল, "bola" to বলা; the skeleton of both is "bl".
class Ranking : public ::testing::Test {
 protected:
  // Built on first use and then kept, so a test must finish filling tiny_ before its first rank,
  // order or engine call. Later changes to tiny_ do not reach the engine.
  std::shared_ptr<Engine> engine() {
    if (!engine_) engine_ = testing::make_engine(tiny_.engine_data());
    return engine_;
  }
  std::vector<RankedCandidate> rank(std::string_view core, std::vector<std::string> context = {},
                                    bool english_words = true) {
    return engine()->ranked_candidates(core, context, english_words);
  }
  std::vector<std::string> order(std::string_view core) { return testing::texts(rank(core)); }

  TinyData tiny_;
  std::shared_ptr<Engine> engine_;
};

TEST_F(Ranking, EachKindEntersWithItsCost) {
  tiny_.words = {{"বোল", 80}, {"বলো", 100}, {"বাইলাই", 100}, {"বাইলাইই", 100}};
  tiny_.dictionary = {"বল", "বোল"};
  tiny_.roman = {{"bol", {{"বলো", 255}}}};
  const auto ranked = rank("bol");

  const auto* exact = find_ranked(ranked, "বল");  // not a model word
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->kind, Kind::Generated);
  EXPECT_FLOAT_EQ(exact->cost, 0.0f);
  // A word the model lacks scores a flat -8.5, and its cost of 0 takes nothing off.
  EXPECT_FLOAT_EQ(exact->score, -8.5f);

  const auto* generated = find_ranked(ranked, "বোল");
  ASSERT_TRUE(generated);
  EXPECT_FLOAT_EQ(generated->cost, 1.4f);
  EXPECT_FLOAT_EQ(generated->score, -4.0f - 1.4f);

  const auto* roman = find_ranked(ranked, "বলো");
  ASSERT_TRUE(roman);
  EXPECT_EQ(roman->kind, Kind::RomanKey);
  EXPECT_FLOAT_EQ(roman->cost, 1.4f);
  // Weight 255 counts as 1.0, so the 1.4 bonus cancels the 1.4 cost and the 0.6 stays on top: -5.0
  // - 1.4 + 1.4 + 0.6 = -4.4.
  EXPECT_FLOAT_EQ(roman->score, -5.0f - 1.4f + 1.4f * 1.0f + 0.6f);

  const auto* fuzzy = find_ranked(ranked, "বাইলাই");  // typing distance 4
  ASSERT_TRUE(fuzzy);
  EXPECT_EQ(fuzzy->kind, Kind::Fuzzy);
  EXPECT_FLOAT_EQ(fuzzy->cost, 7.8f);
  EXPECT_FALSE(find_ranked(ranked, "বাইলাইই"));  // typing distance 5

  // A capital letter turns the roman-key and fuzzy words off.
  const auto capital = rank("Bol");
  EXPECT_TRUE(find_ranked(capital, "বোল"));
  EXPECT_FALSE(find_ranked(capital, "বলো"));
  EXPECT_FALSE(find_ranked(capital, "বাইলাই"));
}

TEST_F(Ranking, LearnedCountsAddToTheScore) {
  tiny_.words = {{"আমি", 40}, {"বোল", 80}};
  tiny_.dictionary = {"বোল"};
  auto e = engine();
  // Nine uses are worth 0.8 in the score below, which fits 0.8 * log10(1 + 9), the same shape as
  // the pair bonus 1.5 * log10(1 + 1) further down.
  for (int i = 0; i < 9; ++i) e->learn_text({}, "ব্ল");  // unknown to the model
  e->learn_text({}, "আমি বোল");

  const auto learned = rank("bol");
  const auto* word = find_ranked(learned, "ব্ল");
  ASSERT_TRUE(word);
  EXPECT_EQ(word->kind, Kind::Learned);
  EXPECT_FLOAT_EQ(word->cost, 0.0f);
  EXPECT_FLOAT_EQ(word->score, -8.5f + 0.8f);

  const float alone = find_ranked(learned, "বোল")->score;  // counted once
  // The pair was learned once, so it adds about 0.45, while having a context takes off 0.796.
  // Whatever the word gains from its own learned count is in both scores and cancels out.
  const float after = find_ranked(rank("bol", {"আমি"}), "বোল")->score;
  EXPECT_NEAR(after - alone, 1.5f * std::log10(2.0f) - 0.796f, 1e-5);
  // After the sentence start the model uses that context, but no pair counts.
  const float start = find_ranked(rank("bol", {"<s>"}), "বোল")->score;
  EXPECT_FLOAT_EQ(start, alone - 0.796f);
}

TEST_F(Ranking, CompletionsOfLongerCores) {
  // বলানো at 90 is only the fourth most frequent, so the limit of three drops it.
  tiny_.words = {{"বলাক", 60}, {"বলাকা", 70}, {"বলাটি", 80}, {"বলানো", 90}, {"বলাবলি", 120}};
  tiny_.dictionary = {"বলাক", "বলাকা", "বলাটি", "বলানো", "বলাবলি"};
  const auto ranked = rank("bola");
  std::vector<std::pair<std::string, float>> completions;
  for (const auto& c : ranked) {
    if (c.kind == Kind::Completion) completions.emplace_back(c.word, c.cost);
  }
  // The three most frequent words above the threshold, 0.1 per character
  // past the plain conversion.
  ASSERT_EQ(completions.size(), 3u);
  EXPECT_EQ(completions[0].first, "বলাক");
  EXPECT_FLOAT_EQ(completions[0].second, 2.3f);
  EXPECT_FLOAT_EQ(find_ranked(ranked, "বলাকা")->cost, 2.4f);
  EXPECT_FLOAT_EQ(find_ranked(ranked, "বলাটি")->cost, 2.4f);
  EXPECT_FALSE(find_ranked(rank("bol"), "বলাক"));  // three characters: none
}

TEST_F(Ranking, ANewModelGetsFreshCompletions) {
  tiny_.words = {{"বলাক", 60}};
  tiny_.dictionary = {"বলাক"};
  // Must run before the model is swapped: the engine has then completed "bola" once with the old
  // model, and the last check would fail if that result were reused.
  ASSERT_TRUE(find_ranked(rank("bola"), "বলাক"));
  TinyData rare;
  rare.words = {{"বলাক", 150}};
  // Called for its side effect of filling rare.model_bytes, which the next line reads.
  rare.engine_data();
  engine()->set_model(*Model::from_bytes(rare.model_bytes));
  EXPECT_FALSE(find_ranked(rank("bola"), "বলাক"));
}

TEST_F(Ranking, ACommonExactWordPutsOffCompletions) {
  // বলাকটি has its own skeleton, so only a completion can find it.
  tiny_.words = {{"বলা", 60}, {"বলাক", 60}, {"বলাকটি", 70}};
  tiny_.dictionary = {"বলা", "বলাক", "বলাকটি"};
  // For this four-character core the frequent exact word বলা is enough to hold completions back.
  EXPECT_FALSE(find_ranked(rank("bola"), "বলাক"));
  // At five characters the completion appears although the exact word বলাক is just as frequent.
  // বলাকটি is two characters longer than বলাক, hence 0.2 over the base of 2.2.
  const auto ranked = rank("bolak");
  const auto* five = find_ranked(ranked, "বলাকটি");
  ASSERT_TRUE(five);
  EXPECT_EQ(five->kind, Kind::Completion);
  EXPECT_FLOAT_EQ(five->cost, 2.2f + 0.2f);
}

TEST_F(Ranking, AFrequentDirectWordGoesAheadOfAFuzzyOne) {
  tiny_.words = {{"বাল", 40}, {"বোল", 110}};
  tiny_.dictionary = {"বোল"};
  // বাল (fuzzy) scores -4.7 and বোল (direct) -6.9.
  EXPECT_EQ(order("bol"), (std::vector<std::string>{"বোল", "বাল"}));
}

TEST_F(Ranking, ARareDirectWordStaysBehindAFuzzyOne) {
  // One step rarer than in the test above: বোল now scores -6.0 - 1.4 = -7.4 and loses its
  // precedence, so the limit for passing a fuzzy word lies between 110 and 120.
  tiny_.words = {{"বাল", 40}, {"বোল", 120}};
  tiny_.dictionary = {"বোল"};
  EXPECT_EQ(order("bol"), (std::vector<std::string>{"বাল", "বোল"}));
}

TEST_F(Ranking, ADirectModelWordGoesAheadOfACompletion) {
  // At 130 the direct word is rarer than the 120 that stays behind a fuzzy word above, yet it
  // still passes a completion.
  tiny_.words = {{"বলাক", 40}, {"বোলা", 130}};
  tiny_.dictionary = {"বলাক", "বোলা"};
  EXPECT_EQ(order("bola"), (std::vector<std::string>{"বোলা", "বলাক"}));
}

TEST_F(Ranking, TheExactWordLeadsWithinTheMargin) {
  struct Case {
    uint8_t exact_cost;  // of বল, the plain conversion of "bol"
    std::vector<std::string> order;
  } cases[] = {
      {80, {"বল", "বলো"}},   // 1.6 below the best: moved to the front
      {100, {"বলো", "বল"}},  // 2.6 below: stays
  };
  for (const Case& c : cases) {
    TinyData tiny;
    // বলো scores -3.0 + 0.6 = -2.4 once its roman-key bonus cancels its cost. বল has no cost and
    // scores -4.0 at 80 or -5.0 at 100.
    tiny.words = {{"বলো", 60}, {"বল", c.exact_cost}};
    tiny.dictionary = {"বল"};
    tiny.roman = {{"bol", {{"বলো", 255}}}};
    auto e = testing::make_engine(tiny.engine_data());
    EXPECT_EQ(testing::texts(e->ranked_candidates("bol", {}, true)), c.order) << int(c.exact_cost);
  }
}

TEST_F(Ranking, TheExactWordLeadsAShorterBest) {
  // বল beats বলা by far, but is shorter than the plain conversion বলা.
  tiny_.words = {{"বল", 40}, {"বলা", 150}};
  tiny_.dictionary = {"বলা"};
  tiny_.roman = {{"bola", {{"বল", 255}}}};
  EXPECT_EQ(order("bola"), (std::vector<std::string>{"বলা", "বল"}));
}

TEST_F(Ranking, EnglishCoresAndRomanKeyWords) {
  tiny_.words = {{"আগে", 60}};
  tiny_.roman = {{"age", {{"আগে", 255}}}};
  EXPECT_TRUE(find_ranked(rank("age", {}, true), "আগে"));
  EXPECT_FALSE(find_ranked(rank("age", {}, false), "আগে"));
  // The edit stays in the engine, so both checks above must run before it. Afterwards the
  // roman-key word is gone even with English words on.
  EnglishWord removal;
  removal.en = "age";
  removal.removed = true;
  engine()->set_english_edits({removal});
  EXPECT_FALSE(find_ranked(rank("age", {}, true), "আগে"));
}

TEST_F(Ranking, WithoutAModelTheGeneratedOrderStands) {
  tiny_.words = {{"বোল", 80}};
  tiny_.dictionary = {"বল", "বোল", "বোলো"};
  auto e = engine();
  // With no model there are no scores: ranked_candidates returns nothing, while rank_candidates
  // falls back to the unranked list of first_candidates.
  e->set_model(std::nullopt);
  EXPECT_EQ(e->rank_candidates("bol", {}, true), e->first_candidates("bol"));
  EXPECT_TRUE(e->ranked_candidates("bol", {}, true).empty());
}

}  // namespace
}  // namespace kiv::core
