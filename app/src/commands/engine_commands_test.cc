/*
 * Runs the engine commands through a dispatcher and compares the exact JSON they answer. Most
 * tests write files straight into the fixture's data folder, issue a command and look at the
 * answer or the file left behind. Two of them build an Application of their own, one without a
 * state and one whose data folder can't exist. The last part, left out on Windows, swaps in a file
 * store that notes whether the folder's lock was held at each replace.
 */
#include "app/src/commands/engine_commands.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/src/testing/command_calls.h"
#include "core/src/bijoy/bijoy.h"
#include "core/src/platform/folder_lock.h"
#include "core/src/records/learning.h"

namespace kiv::app {
namespace {

using testing::RecordingShell;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class EngineCommandsTest : public testing::CommandsTest {
 protected:
  // Writes directly to disk, past the application's file store, as another process would.
  void put(const char* name, std::string_view text) { core::testing::write(dir_ / name, text); }
  std::vector<std::string> candidates(std::string_view roman) {
    // The roman text is pasted into the JSON unescaped, so callers must not pass quotes or
    // backslashes.
    const Answer answer = call("suggestions", R"({"roman":")" + std::string(roman) + R"("})");
    EXPECT_TRUE(answer.ok) << answer.value;
    auto read = core::read_suggestions(answer.value);
    // An unreadable answer gives an empty list, which would satisfy a Not(Contains) check.
    return read ? read->candidates : std::vector<std::string>{};
  }
};

TEST_F(EngineCommandsTest, Conversions) {
  // The extra key shows that unknown arguments are ignored; the misspelt one below shows that a
  // missing key is named in the error.
  EXPECT_EQ(value("phonetic", R"({"text":"ami","other":1})"), R"("আমি")");
  EXPECT_THAT(value("phonetic", R"({"txt":"ami"})"),
              StartsWith("error: invalid args `text` for command `phonetic`: missing required key text"));
  EXPECT_EQ(value("phonetic_many", R"({"texts":[]})"), "[]");
  EXPECT_EQ(value("phonetic_many", R"({"texts":["tumi","ami",""]})"), R"(["তুমি","আমি",""])");
  // The expected text comes from the same converter, so this checks the command's wiring and JSON
  // encoding, not the conversion itself.
  EXPECT_EQ(value("to_bijoy", R"({"text":"আমি"})"), core::json::write_text(core::unicode_to_bijoy("আমি")));
}

TEST_F(EngineCommandsTest, ConversionsWithoutStateNeedNone) {
  RecordingShell shell;
  // Has no AppState, because manage is never called on it. to_bijoy and layouts must still answer,
  // while phonetic must fail on the state before it looks at its arguments.
  Application bare(shell, {"kiv"});
  Dispatcher dispatcher(bare, all_command_bodies(), runtime_);
  auto ask = [&](const char* name, std::string_view args) {
    int id = 0;
    CommandCall c = shell.call(name, args, &id);
    EXPECT_TRUE(dispatcher.dispatch(c));
    return shell.answer(id).value_or(Answer::failure("no answer"));
  };
  EXPECT_TRUE(ask("to_bijoy", R"({"text":"আমি"})").ok);
  const Answer layouts = ask("layouts", "{}");
  EXPECT_THAT(layouts.value, StartsWith(R"([{"id":"probhat","name":)"));
  EXPECT_THAT(ask("phonetic", R"({"text":"ami"})").value, StartsWith("state not managed for field `state`"));
}

TEST_F(EngineCommandsTest, SuggestionsReadTheUserFilesOnEveryCall) {
  EXPECT_EQ(value("suggestions", R"({"roman":""})"),
            R"({"roman":"","candidates":[],"selectedIndex":0,"phonetic":""})");
  // The spaces come back in the reply, so the input isn't trimmed on the way.
  EXPECT_THAT(value("suggestions", R"({"roman":" ami "})"), StartsWith(R"({"roman":" ami ",)"));

  // Two entries share the key ami, so the later text must win, and the entry with an empty text
  // must be dropped rather than offered as a blank candidate.
  put("user-dictionary.json", R"([{"roman":"ami","text":"আমিই"},{"roman":"ami","text":"আমরা"},)"
                              R"({"roman":"tumi","text":""}])");
  EXPECT_THAT(candidates("ami"), ::testing::Contains("আমরা"));
  EXPECT_THAT(candidates("ami"), ::testing::Not(::testing::Contains("আমিই")));
  EXPECT_THAT(candidates("tumi"), ::testing::Not(::testing::Contains("")));
  // Emptying the file must take the word away again: the engine's list is replaced on each call,
  // not added to.
  put("user-dictionary.json", "[]");
  EXPECT_THAT(candidates("ami"), ::testing::Not(::testing::Contains("আমরা")));
  put("settings.json", R"({"maxSuggestions":1})");
  EXPECT_EQ(candidates("ami"), std::vector<std::string>{"আমি"});
  // Picks remembered by the keyboard never show here.
  put("selections.json", R"({"ami":"আমার"})");
  EXPECT_EQ(candidates("ami"), std::vector<std::string>{"আমি"});
}

TEST_F(EngineCommandsTest, LearnedCount) {
  // No picks file has been written yet, which counts as 0.
  EXPECT_EQ(value("learned_count"), "0");
  const struct {
    const char* text;
    const char* count;
  } cases[] = {{"{}", "0"},         {R"({"a":"x","b":"y"})", "2"}, {R"({"a":"x","a":"y"})", "1"},
               {R"({"a":"x","b":1})", "0"}, {"[\"a\"]", "0"},          {"{\"a\":", "0"}};
  for (const auto& c : cases) {
    put(kPicksFile, c.text);
    EXPECT_EQ(value("learned_count"), c.count) << c.text;
  }
}

TEST_F(EngineCommandsTest, ClearingThePicksAndTheLearnedWords) {
  put(kPicksFile, R"({"ami":"আমি"})");
  EXPECT_EQ(value("clear_learned"), "null");
  EXPECT_EQ(core::testing::read(dir_ / kPicksFile), "{}");
  EXPECT_EQ(value("learned_count"), "0");

  EXPECT_EQ(value("habits"), R"({"words":0,"newWords":0})");
  // Two entries in words, and two of the three new words (counts 2 and 5) reach the threshold of
  // two, hence 2 and 2. seeded starts false so that the check after the clear proves it was set.
  put(kLearnedFile, R"({"words":{"আমি":3,"তুমি":1},"newWords":{"ক":1,"খ":2,"গ":5},"seeded":false})");
  EXPECT_EQ(value("habits"), R"({"words":2,"newWords":2})");
  EXPECT_EQ(value("clear_habits"), "null");
  EXPECT_EQ(value("habits"), R"({"words":0,"newWords":0})");
  auto learned = core::read_learned(core::testing::read(dir_ / kLearnedFile));
  ASSERT_TRUE(learned.ok());
  EXPECT_TRUE(learned->seeded);
  EXPECT_TRUE(learned->words.empty() && learned->pairs.empty() && learned->new_words.empty());
  put(kLearnedFile, "not json");
  EXPECT_EQ(value("habits"), R"({"words":0,"newWords":0})");
}

TEST_F(EngineCommandsTest, AFailedClearAnswersTheSystemsText) {
  // A plain file stands where the data folder's parent should be, so any path below it fails with
  // ENOTDIR, which is error 20 on Linux. The lock file can't be opened there either, so this also
  // shows that the clear goes on to the replace and reports that error.
  core::testing::write(dir_ / "file", "");
  auto store = core::HistoryStore::open(std::nullopt);
  ASSERT_TRUE(app_.state() != nullptr);
  RecordingShell shell;
  Application elsewhere(shell, {"kiv"});
  ASSERT_TRUE(elsewhere.manage(std::make_unique<AppState>(dir_ / "file/data", dir_, std::move(*store), AppServices{})));
  Dispatcher dispatcher(elsewhere, all_command_bodies(), runtime_);
  for (const char* name : {"clear_learned", "clear_habits"}) {
    int id = 0;
    CommandCall c = shell.call(name, "{}", &id);
    ASSERT_TRUE(dispatcher.dispatch(c));
    EXPECT_EQ(shell.answer(id), Answer::failure("Not a directory (os error 20)")) << name;
  }
}

#ifndef _WIN32
// Whether some lock holds the folder's lock file: a try of a lock of our own.
bool folder_lock_held(const std::filesystem::path& folder) {
  const std::string file = (folder / core::kFolderLockFile).string();
  // Opened without O_CREAT: if the lock file doesn't exist, nobody can hold it and the answer is
  // false.
  const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  // flock belongs to the open file, not the process, so this second open conflicts even with a
  // lock held by the same thread. LOCK_NB makes it fail at once instead of waiting on ourselves.
  // If the try succeeds, the close below gives the lock up again.
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// The real file store, noting for each replace whether the folder's lock
// was held meanwhile.
class LockProbingStore final : public core::FileStore {
 public:
  core::Result<std::string> read_text(const std::filesystem::path& path) const override {
    return real_->read_text(path);
  }
  core::Result<core::Stamp> modified(const std::filesystem::path& path) const override {
    return real_->modified(path);
  }
  core::Status replace(const std::filesystem::path& path, std::string_view content,
                       core::Flush flush) const override {
    // Probed before the real replace, while the caller is still inside its locked block.
    held.push_back(folder_lock_held(path.parent_path()));
    return real_->replace(path, content, flush);
  }
  core::Result<std::filesystem::path> set_aside(const std::filesystem::path& path) const override {
    return real_->set_aside(path);
  }
  // Mutable because replace is const in the FileStore interface. One entry per replace, in call
  // order.
  mutable std::vector<bool> held;

 private:
  std::shared_ptr<const core::FileStore> real_ = core::posix_file_store();
};

class ClearsUnderTheFolderLock : public EngineCommandsTest {
 protected:
  // probe_ is already made when this body runs, since member initialisers come first. The test
  // keeps its own pointer to read the notes afterwards.
  ClearsUnderTheFolderLock() { files_ = probe_; }
  std::shared_ptr<LockProbingStore> probe_ = std::make_shared<LockProbingStore>();
};

TEST_F(ClearsUnderTheFolderLock, AsTheEnginesSavesDo) {
  put(kPicksFile, R"({"ami":"আমি"})");
  EXPECT_EQ(value("clear_learned"), "null");
  EXPECT_EQ(value("clear_habits"), "null");
  // Exactly two entries, one for each clear; the put above doesn't pass through the store and adds
  // none.
  EXPECT_EQ(probe_->held, (std::vector<bool>{true, true}));
  EXPECT_FALSE(folder_lock_held(dir_)) << "given up after the clear";
  EXPECT_EQ(core::testing::read(dir_ / kPicksFile), "{}");
}
#endif

}  // namespace
}  // namespace kiv::app
