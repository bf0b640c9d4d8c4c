/*
 * Calls the spelling commands by name and compares their JSON, or their text after "error: ", with
 * literal answers. The words file and settings.json are also changed behind the commands' back, to
 * show what is read afresh and when a save really writes.
 */
#include "app/src/commands/spell_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/src/testing/command_calls.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;
using ::testing::StartsWith;

class SpellCommandsTest : public testing::CommandsTest {
 protected:
  fs::path words_file() const { return dir_ / kSpellingWordsFile; }
};

// The list is kept in order, not in the order of adding: the second word added comes out first.
TEST_F(SpellCommandsTest, TheUsersWords) {
  EXPECT_EQ(value("spell_words"), "[]");
  EXPECT_FALSE(fs::exists(words_file()));
  EXPECT_EQ(value("spell_add", R"({"word":"খ"})"), R"(["খ"])");
  EXPECT_EQ(value("spell_add", R"({"word":"ক"})"), R"(["ক","খ"])");
  EXPECT_EQ(core::testing::read(words_file()), "[\n  \"ক\",\n  \"খ\"\n]");

  // Changes that change nothing write nothing.
  core::testing::write(words_file(), "[\"ক\", \"খ\"]");
  // The file was just rewritten on one line, a layout a save doesn't produce, so any needless
  // write would show in the comparison below.
  EXPECT_EQ(value("spell_add", R"({"word":"ক"})"), R"(["ক","খ"])");
  EXPECT_EQ(value("spell_remove", R"({"word":"গ"})"), R"(["ক","খ"])");
  EXPECT_EQ(core::testing::read(words_file()), "[\"ক\", \"খ\"]");
  EXPECT_EQ(value("spell_remove", R"({"word":"ক"})"), R"(["খ"])");

  // A later run of the program finds them.
  auto store = core::HistoryStore::open(std::nullopt);
  AppServices services;
  services.make_engine = [] { return core::testing::fixture_engine(); };
  AppState later(dir_, dir_, std::move(*store), std::move(services));
  EXPECT_EQ(app_speller(later).user_words(), std::vector<std::string>{"খ"});
}

// A save that fails is told, and the word stays for this run.
TEST_F(SpellCommandsTest, AFailedSaveAnswersTheSystemsText) {
  EXPECT_EQ(value("spell_words"), "[]");
  // A folder now stands where the file should be, so reading it fails whatever rights the test
  // runs with.
  fs::create_directories(words_file() / "inner");
  EXPECT_EQ(value("spell_add", R"({"word":"ক"})"), "error: Couldn't read " + words_file().string() +
                                                      ", so it was left as it was. The change is kept for the next save.");
  EXPECT_EQ(value("spell_words"), R"(["ক"])");
  fs::remove_all(words_file());
  // Once the folder is gone, the next save also writes the word that had stayed in memory.
  EXPECT_EQ(value("spell_add", R"({"word":"খ"})"), R"(["ক","খ"])");
  EXPECT_EQ(core::testing::read(words_file()), "[\n  \"ক\",\n  \"খ\"\n]");
}

TEST_F(SpellCommandsTest, ChecksCountUtf16AndFollowTheSettings) {
  EXPECT_EQ(value("spell_check", R"({"text":""})"), "[]");
  // Positions count UTF-16 units: the emoji takes two and the space one, so the word starts at 3,
  // and its four units end at 7.
  EXPECT_EQ(value("spell_check", R"({"text":"😀 ভাতো"})"), R"([{"start":3,"end":7,"word":"ভাতো"}])");
  EXPECT_EQ(value("spell_check", R"({"text":"আমি ঋ"})"), "[]");
  // Single letters are skipped by default. Turning that off reports the letter at 4 to 5, and the
  // change counts from the next call without a restart.
  core::testing::write(dir_ / "settings.json", R"({"spellIgnoreSingle":false})");
  EXPECT_EQ(value("spell_check", R"({"text":"আমি ঋ"})"), R"([{"start":4,"end":5,"word":"ঋ"}])");
  core::testing::write(dir_ / "settings.json", "{}");
  EXPECT_EQ(value("spell_check", R"({"text":"আমি ঋ"})"), "[]");
}

TEST_F(SpellCommandsTest, SuggestionsAndArguments) {
  EXPECT_THAT(value("spell_suggest", R"({"word":"ভাতো"})"), StartsWith(R"({"suggestions":[)"));
  for (const char* name : {"spell_suggest", "spell_add", "spell_remove"}) {
    EXPECT_THAT(value(name), StartsWith(std::string("error: invalid args `word` for command `") + name + "`"));
  }
  EXPECT_THAT(value("spell_check", R"({"text":1})"), StartsWith("error: invalid args `text` for command `spell_check`"));
}

}  // namespace
}  // namespace kiv::app
