/*
 * Checks the spell calls of the C interface: finding issues, suggesting, reading options and
 * keeping the user's words. They all work on one checker for the whole process, built by the first
 * call that brings an engine, so its state carries over from test to test. Tests therefore either
 * allow for an existing checker or load a word file first to start from a known set.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/src/capi/kiv.h"
#include "core/src/spell/spell_checker.h"
#include "core/src/testing/capi_strings.h"

namespace kiv::core::capi {
namespace {

using testing::take;

// The checker is process-wide: each test that needs it builds it from its
// own engine, which only the first build of the process takes.
class CapiSpell : public ::testing::Test {
 protected:
  void SetUp() override { engine_ = kiv_engine_new(nullptr); }
  void TearDown() override { kiv_engine_free(engine_); }
  KivEngine* engine_ = nullptr;
};

TEST_F(CapiSpell, NullEngineWorksOnlyOnceTheCheckerExists) {
  // Another test may already have built the checker in this process, and then a null engine works;
  // these checks hold only before that.
  if (spell_checker(nullptr) == nullptr) {
    EXPECT_EQ(take(kiv_spell_check_json(nullptr, "ভাতত", "{}")), std::nullopt);
    EXPECT_EQ(take(kiv_spell_suggest_json(nullptr, "ভাতত")), std::nullopt);
    EXPECT_EQ(take(kiv_spell_words_json(nullptr)), std::nullopt);
    kiv_spell_add_word(nullptr, "ভাতত");
    EXPECT_EQ(spell_checker(nullptr), nullptr);
  }
  EXPECT_EQ(take(kiv_spell_check_json(engine_, "আমি", "{}")), "[]");
  // The checker outlives the engine it was built from.
  kiv_engine_free(engine_);
  // Keeps TearDown from freeing the same engine a second time.
  engine_ = nullptr;
  // Positions count characters, not UTF-8 bytes: the first word has three and the space one, so
  // the issue starts at 4 and its four characters end at 8. In bytes it would start at 10.
  EXPECT_EQ(take(kiv_spell_check_json(nullptr, "আমি ভাতত", "{}")),
            R"([{"start":4,"end":8,"word":"ভাতত"}])");
  EXPECT_EQ(take(kiv_spell_suggest_json(nullptr, "ভাতত"))->rfind(R"({"suggestions":["ভাত")", 0),
            0u);
}

TEST_F(CapiSpell, OptionsMissingOrUnreadableAreOn) {
  // A single letter followed by a misspelt word. By default the single letter is skipped, so only
  // the issue at 2 to 6 is reported.
  const char* text = "ঞ ভাতত";
  const std::string all_on = *take(kiv_spell_check_json(engine_, text, "{}"));
  EXPECT_EQ(all_on, R"([{"start":2,"end":6,"word":"ভাতত"}])");
  // A wrong type, a repeated member or trailing text leaves the defaults in force. The repeated
  // member says false both times, yet the letter stays ignored.
  for (const char* options : {static_cast<const char*>(nullptr), "", "[true,true,true,true,true]",
                              R"({"ignoreSingle":1})", R"({"ignoreSingle":false,"ignoreSingle":false})",
                              "{} x", "[]"}) {
    EXPECT_EQ(take(kiv_spell_check_json(engine_, text, options)), all_on)
        << (options ? options : "null");
  }
  const std::string single_off =
      *take(kiv_spell_check_json(engine_, text, R"({"ignoreSingle":false})"));
  // Options may also come as an array read by position, with ignoreSingle first.
  EXPECT_EQ(single_off, *take(kiv_spell_check_json(engine_, text, "[false]")));
  EXPECT_EQ(single_off.rfind(R"([{"start":0,"end":1,"word":"ঞ"},)", 0), 0u) << single_off;
  EXPECT_EQ(take(kiv_spell_check_json(engine_, nullptr, nullptr)), "[]");
}

TEST_F(CapiSpell, UserWordsAreSortedKeptOnceAndSaved) {
  const auto dir = testing::scratch_folder();
  const std::string file = (dir / "spelling-words.json").string();
  // The file does not exist yet: loading it gives an empty set and makes it the place where later
  // words are saved.
  kiv_spell_load_words(engine_, file.c_str());
  EXPECT_EQ(take(kiv_spell_words_json(engine_)), "[]");
  kiv_spell_add_word(engine_, "খখখ");
  kiv_spell_add_word(engine_, "কককক");
  kiv_spell_add_word(engine_, "খখখ");
  EXPECT_EQ(take(kiv_spell_words_json(engine_)), R"(["কককক","খখখ"])");
  // A word the user added is no longer reported as an issue.
  EXPECT_EQ(take(kiv_spell_check_json(engine_, "খখখ", "{}")), "[]");
  std::stringstream saved;
  saved << std::ifstream(file).rdbuf();
  EXPECT_NE(saved.str().find("কককক"), std::string::npos);

  kiv_spell_remove_word(engine_, "খখখ");
  // A null word is read as the empty text and stored like any other, so it appears first in the
  // sorted list.
  kiv_spell_add_word(engine_, nullptr);
  EXPECT_EQ(take(kiv_spell_words_json(engine_)), R"(["","কককক"])");

  // Loading the file again gives what was saved.
  kiv_spell_load_words(engine_, file.c_str());
  EXPECT_EQ(take(kiv_spell_words_json(engine_)), R"(["","কককক"])");
  // A null path loads an empty set, which also leaves no words behind in the shared checker.
  kiv_spell_load_words(engine_, nullptr);
  EXPECT_EQ(take(kiv_spell_words_json(engine_)), "[]");
}

}  // namespace
}  // namespace kiv::core::capi
