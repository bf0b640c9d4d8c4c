/*
 * Drives the composer through its C exports as a host would: send keys, read the marked text and
 * suggestions, then collect the committed text. The fixture gives each test a new engine and
 * composer, so settings and context do not carry over between tests. Every returned string goes
 * through take, which yields no value for a null pointer. Suggestions are cached only on demand,
 * so several tests first make a choice that cannot succeed, just to fill the cache.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "core/src/capi/kiv.h"
#include "core/src/testing/capi_strings.h"

namespace kiv::core::capi {
namespace {

using testing::take;

// The key_kind numbers a host passes. kChar carries its character in code_point; these tests send
// the other two with 0.
constexpr int32_t kChar = 0;
constexpr int32_t kSpace = 1;
constexpr int32_t kTab = 5;

// The engine is made without a picks path. Teardown frees the composer before the engine it was
// built from.
class CapiComposer : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = kiv_engine_new(nullptr);
    c_ = kiv_composer_new(engine_);
    ASSERT_NE(c_, nullptr);
  }
  void TearDown() override {
    kiv_composer_free(c_);
    kiv_engine_free(engine_);
  }
  void type(const std::string& roman) {
    // Each char is sent as one code point, so this works for ASCII text only; a multi-byte letter
    // would arrive as separate bytes.
    for (char ch : roman) EXPECT_TRUE(kiv_composer_handle(c_, kChar, uint32_t(ch), 0)) << ch;
  }

  KivEngine* engine_ = nullptr;
  KivComposer* c_ = nullptr;
};

// Separates the two kinds of nothing: buffer and marked text are empty strings, lists are "[]",
// while an absent cache, commit or record is null.
TEST_F(CapiComposer, FreshComposerIsEmptyButNotNull) {
  EXPECT_EQ(take(kiv_composer_buffer(c_)), "");
  EXPECT_EQ(take(kiv_composer_marked_text(c_)), "");
  EXPECT_EQ(take(kiv_composer_suggestions_json(c_)), std::nullopt);
  EXPECT_EQ(take(kiv_composer_take_commit(c_)), std::nullopt);
  EXPECT_EQ(take(kiv_composer_last_commit_json(c_)), std::nullopt);
  EXPECT_EQ(take(kiv_composer_commit_selected(c_)), std::nullopt);
  EXPECT_EQ(take(kiv_composer_context_json(c_)), "[]");
  EXPECT_EQ(take(kiv_composer_predictions_json(c_, 5)), "[]");
  EXPECT_FALSE(kiv_composer_is_composing(c_));
}

TEST_F(CapiComposer, TypingChoosingAndTheCommitSlot) {
  type("bangla");
  EXPECT_TRUE(kiv_composer_is_composing(c_));
  EXPECT_EQ(take(kiv_composer_buffer(c_)), "bangla");
  EXPECT_EQ(take(kiv_composer_marked_text(c_)), take(kiv_parse_phonetic("bangla")));
  // No list reaches this index, so nothing is committed, but the attempt computes and caches the
  // suggestions. The next line needs that, since typing alone leaves the cache empty.
  EXPECT_EQ(take(kiv_composer_choose(c_, UINT32_MAX)), std::nullopt);
  const auto listed = nlohmann::json::parse(*take(kiv_composer_suggestions_json(c_)));
  // The Tab step below moves to index 1, so it needs at least two candidates.
  ASSERT_GT(listed["candidates"].size(), 1u);
  // An open word suppresses predictions.
  EXPECT_EQ(take(kiv_composer_predictions_json(c_, 5)), "[]");

  // Tab moves the selection; Space commits it into the slot.
  EXPECT_TRUE(kiv_composer_handle(c_, kTab, 0, 0));
  kiv_composer_handle(c_, kSpace, 0, 0);
  const std::string second = listed["candidates"][1];
  EXPECT_EQ(take(kiv_composer_take_commit(c_)), second);
  EXPECT_EQ(take(kiv_composer_take_commit(c_)), std::nullopt);
  // The record outlives the emptied slot. pickedByUser is true because Tab moved the selection
  // away from the first candidate.
  EXPECT_EQ(take(kiv_composer_last_commit_json(c_)),
            R"({"word":")" + second + R"(","phonetic":")" + listed["phonetic"].get<std::string>() +
                R"(","pickedByUser":true})");

  // A commit not taken before the next key is lost.
  type("ami");
  kiv_composer_handle(c_, kSpace, 0, 0);
  type("ki");
  kiv_composer_handle(c_, kSpace, 0, 0);
  EXPECT_EQ(take(kiv_composer_take_commit(c_)), "কি");

  type("bangla");
  // A failed choice leaves the word open with its buffer intact; index 0 then commits it and
  // clears the buffer.
  EXPECT_EQ(take(kiv_composer_choose(c_, 1000)), std::nullopt);
  EXPECT_EQ(take(kiv_composer_buffer(c_)), "bangla");
  EXPECT_EQ(take(kiv_composer_choose(c_, 0)), listed["candidates"][0].get<std::string>());
  EXPECT_EQ(take(kiv_composer_buffer(c_)), "");
}

TEST_F(CapiComposer, KeysThatAreNoScalarValueAreTheOtherKey) {
  type("ami");
  // The other key ends the word with its plain conversion.
  EXPECT_FALSE(kiv_composer_accepts(c_, 0xD800, 0));
  EXPECT_TRUE(kiv_composer_accepts(c_, '-', 0));  // while composing, everything
  // The surrogate arrives as the fallback key, which closes the word even though accepts has just
  // refused the same value.
  kiv_composer_handle(c_, kChar, 0xD800, 0);
  EXPECT_FALSE(kiv_composer_is_composing(c_));
  EXPECT_EQ(take(kiv_composer_take_commit(c_)), "আমি");
  EXPECT_FALSE(kiv_composer_accepts(c_, '-', 0));
  EXPECT_TRUE(kiv_composer_accepts(c_, 'k', 0));
  EXPECT_FALSE(kiv_composer_accepts(c_, 'k', 2));  // Ctrl
}

TEST_F(CapiComposer, ComposableCharactersFollowTheSwitches) {
  EXPECT_TRUE(kiv_composer_is_composable(c_, '7'));
  EXPECT_TRUE(kiv_composer_is_composable(c_, '.'));
  EXPECT_TRUE(kiv_composer_is_composable(c_, '`'));
  EXPECT_FALSE(kiv_composer_is_composable(c_, '-'));
  // A Bengali letter is a valid scalar value but not a roman character; the next value lies past
  // U+10FFFF and fails before the composer is asked.
  EXPECT_FALSE(kiv_composer_is_composable(c_, 0x0995));
  EXPECT_FALSE(kiv_composer_is_composable(c_, 0x110000));
  // Switching off the digit and full stop flags makes '7' and '.' plain characters, while letters
  // stay composable.
  kiv_composer_configure(c_, 0, 0, 0, 7, 9, 1, 1);
  EXPECT_FALSE(kiv_composer_is_composable(c_, '7'));
  EXPECT_FALSE(kiv_composer_is_composable(c_, '.'));
  EXPECT_TRUE(kiv_composer_is_composable(c_, 'Z'));
}

TEST_F(CapiComposer, TypingModesFromTheirNumbers) {
  // Mode 7 is unknown and so falls back to dictionary, which must list more than the plain
  // conversion.
  kiv_composer_configure(c_, 1, 1, 0, 7, 9, 1, 1);
  type("bangla");
  take(kiv_composer_choose(c_, UINT32_MAX));
  const auto dictionary = nlohmann::json::parse(*take(kiv_composer_suggestions_json(c_)));
  EXPECT_GT(dictionary["candidates"].size(), 1u);
  // Ends the first word so that the second "bangla" starts from an empty buffer under the new
  // mode.
  take(kiv_composer_commit_selected(c_));
  kiv_composer_configure(c_, 1, 1, 0, 2, 9, 1, 1);
  type("bangla");
  take(kiv_composer_choose(c_, UINT32_MAX));
  const auto only = nlohmann::json::parse(*take(kiv_composer_suggestions_json(c_)));
  EXPECT_EQ(only["candidates"].size(), 1u);
}

TEST_F(CapiComposer, ProvidedListsOnlyFillAnEmptyCache) {
  type("xy");
  EXPECT_EQ(take(kiv_composer_suggestions_json(c_)), std::nullopt);
  // An index past the list commits nothing but leaves the list cached.
  EXPECT_EQ(take(kiv_composer_choose(c_, UINT32_MAX)), std::nullopt);
  // The failed choice has filled the cache, so the list provided next must change nothing, even
  // though its roman matches the buffer.
  const std::string cached = *take(kiv_composer_suggestions_json(c_));
  kiv_composer_provide_json(c_, R"({"roman":"xy","candidates":["ক"],"selectedIndex":0,"phonetic":"p"})");
  EXPECT_EQ(take(kiv_composer_suggestions_json(c_)), cached);
  take(kiv_composer_commit_selected(c_));

  type("ab");
  // Ignored in turn: an array lacking its fourth field, a roman that differs from the buffer,
  // trailing text after the array, a repeated key, empty text and null. Each must leave the cache
  // empty, or the next round would prove nothing.
  for (const char* ignored : {R"(["ab",["ক"],1])", R"(["ba",["ক"],1,"p"])", R"(["ab",["ক"],1,"p"] x)",
                              R"({"roman":"ab","roman":"ab","candidates":[],"selectedIndex":0,"phonetic":""})",
                              "", static_cast<const char*>(nullptr)}) {
    kiv_composer_provide_json(c_, ignored);
    EXPECT_EQ(take(kiv_composer_suggestions_json(c_)), std::nullopt);
  }
  // The array form holds roman, candidates, selected index and phonetic in that order. Index 3 is
  // past the two candidates, yet it is stored and written back unchanged; only the commit brings
  // it down to 1, the last entry.
  kiv_composer_provide_json(c_, R"(["ab",["ক","খ"],3,"p"])");
  EXPECT_EQ(take(kiv_composer_suggestions_json(c_)),
            R"({"roman":"ab","candidates":["ক","খ"],"selectedIndex":3,"phonetic":"p"})");
  // Committing bounds the provided selection to the list.
  EXPECT_EQ(take(kiv_composer_commit_selected(c_)), "খ");
}

TEST_F(CapiComposer, FixedLayoutCommitsItsBufferWhateverTheIndex) {
  kiv_composer_set_layout(c_, "probhat", 1, 1, 1, 0, 0);
  EXPECT_TRUE(kiv_composer_handle(c_, kChar, 'k', 0));
  const std::string marked = *take(kiv_composer_marked_text(c_));
  EXPECT_FALSE(marked.empty());
  EXPECT_EQ(take(kiv_composer_buffer(c_)), "");  // the roman buffer stays empty
  EXPECT_EQ(take(kiv_composer_suggestions_json(c_)), std::nullopt);
  // With a fixed layout there is no list to index, so even 99 commits the marked text. The record
  // then repeats that text as its phonetic, and pickedByUser is false.
  EXPECT_EQ(take(kiv_composer_choose(c_, 99)), marked);
  EXPECT_EQ(take(kiv_composer_last_commit_json(c_)),
            R"({"word":")" + marked + R"(","phonetic":")" + marked + R"(","pickedByUser":false})");
  EXPECT_EQ(take(kiv_composer_predictions_json(c_, 3)), "[]");

  // A null id is phonetic typing again.
  kiv_composer_set_layout(c_, nullptr, 1, 1, 1, 0, 0);
  type("ami");
  EXPECT_EQ(take(kiv_composer_marked_text(c_)), "আমি");
}

TEST_F(CapiComposer, ContextWordsAndPredictions) {
  kiv_composer_set_text_before(c_, "আমি ");
  EXPECT_EQ(take(kiv_composer_context_json(c_)), R"(["আমি"])");
  kiv_composer_accept_prediction(c_, "বাংলা");
  EXPECT_EQ(take(kiv_composer_context_json(c_)), R"(["আমি","বাংলা"])");
  EXPECT_TRUE(nlohmann::json::parse(*take(kiv_composer_predictions_json(c_, 3))).is_array());
  type("k");
  EXPECT_EQ(take(kiv_composer_predictions_json(c_, 3)), "[]");
  // Closes the open word, so the empty predictions after the next call come from the smart switch
  // and not from composing.
  take(kiv_composer_commit_selected(c_));
  kiv_composer_set_smart(c_, 0, 1);
  EXPECT_EQ(take(kiv_composer_predictions_json(c_, 3)), "[]");
  kiv_composer_reset_context(c_);
  EXPECT_EQ(take(kiv_composer_context_json(c_)), "[]");
  kiv_composer_set_text_before(c_, nullptr);
  EXPECT_EQ(take(kiv_composer_context_json(c_)), "[]");
}

// Every composer export must tolerate a null handle: the boolean ones answer false, the text ones
// null, and the rest do nothing, including the free.
TEST(CapiComposerNull, NullHandleAnswers) {
  EXPECT_EQ(kiv_composer_new(nullptr), nullptr);
  KivComposer* c = nullptr;
  EXPECT_FALSE(kiv_composer_handle(c, 0, 'a', 0));
  EXPECT_FALSE(kiv_composer_accepts(c, 'a', 0));
  EXPECT_FALSE(kiv_composer_is_composing(c));
  EXPECT_FALSE(kiv_composer_is_composable(c, 'a'));
  for (char* s : {kiv_composer_buffer(c), kiv_composer_marked_text(c),
                  kiv_composer_suggestions_json(c), kiv_composer_choose(c, 0),
                  kiv_composer_commit_selected(c), kiv_composer_take_commit(c),
                  kiv_composer_last_commit_json(c), kiv_composer_predictions_json(c, 1),
                  kiv_composer_context_json(c)}) {
    EXPECT_EQ(s, nullptr);
  }
  kiv_composer_configure(c, 1, 1, 1, 1, 1, 1, 1);
  kiv_composer_set_layout(c, "probhat", 1, 1, 1, 1, 1);
  kiv_composer_set_smart(c, 1, 1);
  kiv_composer_provide_json(c, "{}");
  kiv_composer_accept_prediction(c, "a");
  kiv_composer_set_text_before(c, "a");
  kiv_composer_reset_context(c);
  kiv_composer_free(c);
}

}  // namespace
}  // namespace kiv::core::capi
