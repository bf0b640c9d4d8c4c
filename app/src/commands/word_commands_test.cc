/*
 * Checks the dictionary commands by their effects: a test may seed a list file, makes calls with
 * JSON arguments, and compares the answer, the file's text and the copy in the test registry.
 * `call` gives the whole answer and `value` its text, with `error: ` in front of a failure. The id
 * layout and a failing write are tested by calling the functions behind the commands directly.
 */
#include "app/src/commands/word_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include "app/src/testing/command_calls.h"
#include "core/src/platform/user_store.h"
#include "core/src/testing/fake_file_store.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class WordCommandsTest : public testing::CommandsTest {
 protected:
  fs::path words_file() const { return dir_ / kUserWordsFile; }
  std::string file() const { return core::testing::read(words_file()); }
  void put(std::string_view text) const { core::testing::write(words_file(), text); }

  // The store denies access to the file, so store_read has to fall back on the shared key, and the
  // result is the mirrored copy rather than the file itself.
  std::optional<std::string> mirrored(std::string_view name) {
    core::testing::FakeFileStore refused;
    refused.fail(dir_ / name, core::ErrorCode::AccessDenied);
    return core::store_read(refused, registry_.registry(), dir_ / name);
  }
};

TEST(NewWordId, IsTheProcessIdEightZerosAndTheNanoseconds) {
  using std::chrono::system_clock;
  EXPECT_EQ(new_word_id(0xAB12, system_clock::time_point(std::chrono::nanoseconds(0x17A2B3C4D5E6F708))),
            "0000AB1200000000" "17A2B3C4D5E6F708");
  // One second before 1970 is a negative count, which becomes 0; the largest process id still fits
  // its eight digits.
  EXPECT_EQ(new_word_id(0xFFFFFFFF, system_clock::time_point(-std::chrono::seconds(1))),
            "FFFFFFFF00000000" "0000000000000000");
}

TEST_F(WordCommandsTest, SaveTrimsGivesANewIdWritesAndMirrors) {
  EXPECT_EQ(value("list_words"), "[]");
  const Answer saved = call("save_word", R"({"word":{"roman":"  ami\t","text":" আমি\u00A0"}})");
  ASSERT_TRUE(saved.ok) << saved.value;
  char pid[9];
  std::snprintf(pid, sizeof pid, "%08X", static_cast<unsigned>(::getpid()));
  // The fixed clock's nanoseconds since 1970.
  const std::string id = std::string(pid) + "00000000" + "17979CFE53F76500";
  EXPECT_EQ(saved.value, R"([{"id":")" + id + R"(","roman":"ami","text":"আমি"}])");
  const std::string pretty =
      "[\n  {\n    \"id\": \"" + id + "\",\n    \"roman\": \"ami\",\n    \"text\": \"আমি\"\n  }\n]";
  // The answer is compact, but the file and the mirror hold the same indented text.
  EXPECT_EQ(file(), pretty);
  EXPECT_EQ(mirrored(kUserWordsFile), pretty);
  EXPECT_EQ(value("list_words"), saved.value);
}

TEST_F(WordCommandsTest, SaveReplacesByIdInPlaceAndAppendsOtherwise) {
  put(R"([{"id":"a","roman":"ami","text":"আমি"},{"roman":"tumi","text":"তুমি"},{"id":"c","roman":"se","text":"সে"}])");
  // A word may also come as an array of id, roman and text. The entry without an id reads with an
  // empty one and keeps its place.
  EXPECT_EQ(value("save_word", R"({"word":["a","amra","আমরা"]})"),
            R"([{"id":"a","roman":"amra","text":"আমরা"},{"id":"","roman":"tumi","text":"তুমি"},)"
            R"({"id":"c","roman":"se","text":"সে"}])");
  // Same roman and text as entry c, but another id: only the id decides, so the word is appended
  // under the id it brought.
  EXPECT_THAT(value("save_word", R"({"word":{"id":"zz","roman":"se","text":"সে"}})"),
              HasSubstr(R"({"id":"c","roman":"se","text":"সে"},{"id":"zz","roman":"se","text":"সে"}])"));
  // A new word's id is 32 hexadecimal capitals (read by hand: the test
  // framework's own patterns on Windows have no classes or counts).
  const std::string appended = value("save_word", R"({"word":{"roman":"se","text":"সে"}})");
  const std::string before = R"("zz","roman":"se","text":"সে"},{"id":")";
  const size_t at = appended.find(before);
  ASSERT_NE(at, std::string::npos) << appended;
  const std::string id = appended.substr(at + before.size(), 32);
  EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << appended;
  // The quote right after the 32nd character shows that the id is no longer than that.
  const std::string after = R"(","roman":"se")";
  EXPECT_EQ(appended.substr(at + before.size() + 32, after.size()), after) << appended;
}

TEST_F(WordCommandsTest, BadWordsChangeNothing) {
  put(R"([{"id":"a","roman":"ami","text":"আমি"}])");
  // The two blank fields, one of them an ideographic space, fail after parsing; the other three
  // cases fail while the argument is read.
  const struct {
    const char* args;
    const char* error;
  } cases[] = {
      {R"({"word":{"roman":"   ","text":"আমি"}})", "Both fields are needed"},
      {R"({"word":{"roman":"ami","text":"\u3000"}})", "Both fields are needed"},
      {R"({"word":{"roman":"ami"}})", "invalid args `word` for command `save_word`: missing field `text`"},
      {R"({"word":"ami"})", "invalid args `word` for command `save_word`: invalid type"},
      {R"({"words":{}})", "invalid args `word` for command `save_word`: missing required key word"},
  };
  for (const auto& c : cases) {
    const Answer answer = call("save_word", c.args);
    EXPECT_FALSE(answer.ok) << c.args;
    EXPECT_THAT(answer.value, StartsWith(c.error)) << c.args;
  }
  EXPECT_EQ(file(), R"([{"id":"a","roman":"ami","text":"আমি"}])");
  // The one entry is the dictionary itself: no temporary file or set-aside copy is there, as each
  // call failed before change_list.
  EXPECT_EQ(core::testing::entry_count(dir_), 1u);
  EXPECT_EQ(registry_.writes(), 0);
}

TEST_F(WordCommandsTest, Delete) {
  put(R"([{"id":"a","roman":"ami","text":"আমি"},{"roman":"x","text":"এক্স"},{"id":"a","roman":"b","text":"বি"}])");
  EXPECT_EQ(value("delete_word", R"({"id":"nobody"})"),
            R"([{"id":"a","roman":"ami","text":"আমি"},{"id":"","roman":"x","text":"এক্স"},)"
            R"({"id":"a","roman":"b","text":"বি"}])");
  EXPECT_THAT(file(), StartsWith("[\n  {\n"));  // rewritten all the same
  // Both entries with id a go, though they aren't neighbours.
  EXPECT_EQ(value("delete_word", R"({"id":"a"})"), R"([{"id":"","roman":"x","text":"এক্স"}])");
  EXPECT_EQ(value("delete_word", R"({"id":""})"), "[]");
  EXPECT_EQ(file(), "[]");
  EXPECT_EQ(mirrored(kUserWordsFile), "[]");
  EXPECT_THAT(value("delete_word", R"({"id":7})"), StartsWith("error: invalid args `id` for command `delete_word`"));
}

// A dictionary that does not parse reads as empty; the save that follows
// must keep what it held.
TEST_F(WordCommandsTest, ADamagedFileIsSetAsideBeforeASave) {
  // The trailing comma and the missing bracket make the whole text invalid; the good first entry
  // isn't rescued into the list.
  put(R"([{"id":"a","roman":"ami","text":"আমি"},)");
  EXPECT_EQ(value("list_words"), "[]");
  ASSERT_TRUE(call("save_word", R"({"word":{"id":"b","roman":"tumi","text":"তুমি"}})").ok);
  EXPECT_EQ(core::testing::set_aside_count(words_file()), 1);
  // Only the new word is here: the old entry didn't come back into the list.
  EXPECT_EQ(value("list_words"), R"([{"id":"b","roman":"tumi","text":"তুমি"}])");
}

TEST_F(WordCommandsTest, AnUnreadableFileIsLeftAlone) {
  fs::create_directories(words_file());  // reading a folder fails, not as a missing file
  // The word itself is valid, so the refusal comes from the state of the file alone.
  const Answer answer = call("save_word", R"({"word":{"roman":"ami","text":"আমি"}})");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "Kiv couldn't read " + words_file().string() +
                              ", so it left the file as it was. Nothing was saved.");
  EXPECT_TRUE(fs::is_directory(words_file()));
}

TEST_F(WordCommandsTest, AFailedWriteAnswersTheSystemsText) {
  // A plain file stands where the data folder's parent should be, so a write below it fails with
  // ENOTDIR, number 20 on Linux.
  core::testing::write(dir_ / "file", "");
  auto store = core::HistoryStore::open(std::nullopt);
  AppState elsewhere(dir_ / "file" / "data", dir_, std::move(*store), {});
  // Missing gets past the check for unreadable files, so the error comes from the save itself.
  const core::Status saved = save_mirrored_file(elsewhere, kUserWordsFile, core::FileState::Missing, "[]");
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().detail, "Not a directory (os error 20)");
}

TEST_F(WordCommandsTest, EnglishRowsAndEdits) {
  EXPECT_THAT(value("english_words"),
              StartsWith(R"([{"en":"age","bn":["এজ"],"banglaFirst":true,"checked":false,"status":"shipped"},)"));
  // Equal to the built-in entry: no edit is kept.
  EXPECT_THAT(value("english_save", R"({"word":{"en":"City","bn":["সিটি"]}})"),
              HasSubstr(R"({"en":"city","bn":["সিটি"],"banglaFirst":false,"checked":false,"status":"shipped"})"));
  EXPECT_EQ(core::testing::read(dir_ / kEnglishWordsFile), "[]");
  // A built-in word removed; a new word under its key form; a new word
  // without a spelling leaves nothing.
  ASSERT_TRUE(call("english_save", R"({"word":{"en":"phone","removed":true}})").ok);
  ASSERT_TRUE(call("english_save", R"({"word":{"en":"nothing here"}})").ok);
  // The key form drops case, spaces and punctuation, giving helloworld. Of the three spellings one
  // is left: the first, once trimmed, equals the second, and the empty one goes.
  const std::string rows = value("english_save", R"({"word":{"en":" Hello, World! ","bn":[" হ্যালো ","হ্যালো",""]}})");
  EXPECT_THAT(rows, HasSubstr(R"({"en":"helloworld","bn":["হ্যালো"],"banglaFirst":false,"checked":false,"status":"added"})"));
  // The row still shows the built-in spelling of a removed word, although the edit in the file has
  // an empty `bn`.
  EXPECT_THAT(rows, HasSubstr(R"({"en":"phone","bn":["ফোন"],"banglaFirst":false,"checked":false,"status":"removed"})"));
  EXPECT_THAT(rows, ::testing::Not(HasSubstr("nothing")));
  const std::string pretty =
      "[\n  {\n    \"en\": \"helloworld\",\n    \"bn\": [\n      \"হ্যালো\"\n    ],\n"
      "    \"banglaFirst\": false,\n    \"checked\": false\n  },\n"
      "  {\n    \"en\": \"phone\",\n    \"bn\": [],\n    \"banglaFirst\": false,\n    \"checked\": false,\n"
      "    \"removed\": true\n  }\n]";
  // helloworld stands before phone, which was saved first, so the file isn't in the order of
  // saving.
  EXPECT_EQ(core::testing::read(dir_ / kEnglishWordsFile), pretty);
  EXPECT_EQ(mirrored(kEnglishWordsFile), pretty);
  EXPECT_EQ(value("english_words"), rows);
}

TEST_F(WordCommandsTest, EnglishMeaning) {
  EXPECT_EQ(value("english_meaning", R"({"roman":"","bn":[]})"), R"("")");
  EXPECT_EQ(value("english_meaning", R"({"roman":"ami","bn":[]})"), R"("আমি")");
  // The meaning is already in `bn`, so there is nothing to offer; that is an empty string, not an
  // error.
  EXPECT_EQ(value("english_meaning", R"({"roman":"ami","bn":["আমি"]})"), R"("")");
  // `bn` is required: leaving it out is an error and doesn't count as an empty list.
  EXPECT_THAT(value("english_meaning", R"({"roman":"ami"})"),
              StartsWith("error: invalid args `bn` for command `english_meaning`"));
}

}  // namespace
}  // namespace kiv::app
