#include "core/src/session/context.h"

#include <gtest/gtest.h>

#include "core/src/platform/user_store.h"
#include "core/src/session/session.h"
#include "core/src/testing/fake_clock.h"
#include "core/src/testing/fake_file_store.h"
#include "core/src/testing/fake_registry.h"
#include "core/src/testing/fixture_engine.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::core {
namespace {

using testing::FakeFileStore;

namespace fs = std::filesystem;

Stamp at(int64_t seconds) { return Stamp(std::chrono::seconds(seconds)); }

class ContextTest : public testing::ScratchFolder {
 protected:
  std::shared_ptr<Context> make() {
    ContextOptions options;
    options.folder = dir_;
    options.files = files_;
    options.mirror = mirror_;
    options.clock = clock_;
    auto context = Context::create(testing::fixture_engine_data(), options);
    EXPECT_TRUE(context.ok());
    return std::move(context).value();
  }
  std::string first_candidate(Context& context, std::string_view roman) {
    return context.engine()->suggestions(roman, SuggestOptions{}, {}).candidates.front();
  }
  fs::path file(std::string_view name) { return dir_ / name; }

  std::shared_ptr<FakeFileStore> files_ = std::make_shared<FakeFileStore>();
  std::shared_ptr<testing::FakeRegistry> mirror_ = std::make_shared<testing::FakeRegistry>();
  std::shared_ptr<testing::FakeWallClock> clock_ = std::make_shared<testing::FakeWallClock>(1.7e9);
};

TEST_F(ContextTest, SettingsFollowTheirFileAtEachReload) {
  auto context = make();
  EXPECT_EQ(context->settings(), default_settings());
  files_->put(file("settings.json"), R"({"maxSuggestions":3})", at(1));
  EXPECT_EQ(context->settings().max_suggestions, 7u);  // read only at a reload
  context->reload();
  EXPECT_EQ(context->settings().max_suggestions, 3u);
  // A file that no longer reads leaves the last settings that read.
  files_->put(file("settings.json"), "{not json", at(2));
  context->reload();
  EXPECT_EQ(context->settings().max_suggestions, 3u);
  files_->remove(file("settings.json"));
  context->reload();
  EXPECT_EQ(context->settings(), default_settings());
}

TEST_F(ContextTest, ASettingsFileThatDoesNotReadTurnsHistoryLearningAndPicksOff) {
  const std::string kOff = R"({"saveHistory":false,"learnFromTyping":false,"rememberPicks":false})";
  const std::string kBom = "\xEF\xBB\xBF" + kOff;
  const std::string kMisspelt = R"({"typingMode":"Dictionary","saveHistory":false})";
  const std::string kOneBadValue = R"({"saveHistory":false,"maxSuggestions":-1})";
  for (const std::string& text : {kBom, kMisspelt, kOneBadValue, std::string("\xff{}"), std::string()}) {
    files_->put(file("settings.json"), text, at(1));
    EXPECT_EQ(make()->settings(), closed_settings()) << text;
  }
  // Refused access without a mirror copy, and any other failure to read.
  for (ErrorCode code : {ErrorCode::AccessDenied, ErrorCode::Io}) {
    files_->fail(file("settings.json"), code);
    EXPECT_EQ(make()->settings(), closed_settings()) << error_code_name(code);
  }
  files_->put(file("settings.json"), kOff, at(2));
  auto context = make();
  files_->put(file("settings.json"), R"({"maxSuggestions":3})", at(3));
  context->reload();
  EXPECT_TRUE(context->settings().save_history);
}

TEST_F(ContextTest, ADamagedSettingsFileWithHistoryOffRecordsNothingAndRemembersNoPick) {
  files_->put(file("settings.json"),
              "\xEF\xBB\xBF" R"({"saveHistory":false,"rememberPicks":false})", at(1));
  auto context = make();
  Session session(context);
  for (char c : std::string("ami")) session.key(static_cast<KeyCode>(c), 0, "notepad.exe", "Notepad");
  session.choose(1, "notepad.exe", "Notepad");
  session.commit("notepad.exe", "Notepad");
  session.flush();
  EXPECT_EQ(context->history()->count(), 0);
  EXPECT_EQ(context->engine()->memory().count(), 0u);
  EXPECT_EQ(files_->text(file("selections.json")), std::nullopt);
}

TEST_F(ContextTest, UserWordsFollowTheirFile) {
  files_->put(file("user-dictionary.json"),
              R"([{"roman":"zq","text":"এক"},{"roman":"zq","text":"দুই"},{"roman":"qz","text":""}])",
              at(1));
  auto context = make();
  EXPECT_EQ(first_candidate(*context, "zq"), "দুই");  // the later entry wins
  EXPECT_NE(first_candidate(*context, "qz"), "");

  files_->remove(file("user-dictionary.json"));
  context->reload();
  EXPECT_NE(first_candidate(*context, "zq"), "দুই");
}

TEST_F(ContextTest, RefusedAccessReadsTheRegistryMirror) {
  const std::string key(kSharedKeyPath);
  mirror_->set(key, "settings.json", registry_sz(R"({"maxSuggestions":4})"));
  mirror_->set(key, "user-dictionary.json", registry_sz(R"([{"roman":"zq","text":"তিন"}])"));
  mirror_->set(key, "user-dictionary.json.stamp", registry_qword(1000));
  for (auto name : {"settings.json", "user-dictionary.json", "english-words.json"}) {
    files_->fail(file(name), ErrorCode::AccessDenied);
  }
  auto context = make();
  EXPECT_EQ(context->settings().max_suggestions, 4u);
  EXPECT_EQ(first_candidate(*context, "zq"), "তিন");

  // Without a stamp the settings are read at every reload; the dictionary
  // only when its stamp changes.
  mirror_->set(key, "settings.json", registry_sz(R"({"maxSuggestions":5})"));
  mirror_->set(key, "user-dictionary.json", registry_sz(R"([{"roman":"zq","text":"চার"}])"));
  context->reload();
  EXPECT_EQ(context->settings().max_suggestions, 5u);
  EXPECT_EQ(first_candidate(*context, "zq"), "তিন");
  mirror_->set(key, "user-dictionary.json.stamp", registry_qword(2000));
  context->reload();
  EXPECT_EQ(first_candidate(*context, "zq"), "চার");
}

TEST_F(ContextTest, AnEntryClosedByTheNextApplicationIsCheckedAgainstTheExcludedList) {
  auto context = make();
  context->record_typed("গোপন কথা", "vault.exe", "Vault");
  files_->put(file("settings.json"), R"({"excludedApps":["VAULT.exe"]})", at(1));
  context->reload();
  context->record_typed("আমি", "notepad.exe", "Notepad");
  context->finish_recording();
  const auto entries = context->history()->entries("", 10, 0);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].text, "আমি");
}

TEST_F(ContextTest, AHistoryThatFailedToOpenOrWasDeletedIsOpenedAgainAtTheNextEntry) {
  const auto type_entry = [](Context& context, std::string_view text) {
    context.record_typed(text, "notepad.exe", "Notepad");
    context.finish_recording();
  };
  const auto stored = [this] {
    std::vector<std::string> texts;
    auto store = HistoryStore::open(file("history.sqlite"));
    if (store.ok()) {
      for (const HistoryEntry& entry : (*store)->entries("", 10, 0)) texts.push_back(entry.text);
    }
    return texts;
  };
  fs::create_directory(file("history.sqlite"));  // no database can be made there
  auto context = make();
  EXPECT_EQ(context->history(), nullptr);
  type_entry(*context, "হারাল");
  fs::remove(file("history.sqlite"));
  type_entry(*context, "এক");
  EXPECT_EQ(stored(), (std::vector<std::string>{"এক"}));

#ifndef _WIN32  // Windows refuses to delete a database SQLite holds open
  for (auto name : {"history.sqlite", "history.sqlite-wal", "history.sqlite-shm"}) {
    fs::remove(file(name));
  }
  type_entry(*context, "দুই");
  EXPECT_EQ(stored(), (std::vector<std::string>{"দুই"}));
#endif
}

TEST_F(ContextTest, TickClosesAnEntryOnlyAfterTheIdleLimit) {
  auto context = make();
  context->record_typed("আমি", "notepad.exe", "Notepad");
  clock_->advance(std::chrono::seconds(60));
  context->tick();
  EXPECT_EQ(context->history()->count(), 0);
  clock_->advance(std::chrono::milliseconds(1));
  context->tick();
  EXPECT_EQ(context->history()->count(), 1);
}

TEST_F(ContextTest, SeedsLearnedWordsFromTheHistoryOnce) {
  {
    auto store = HistoryStore::open(file("history.sqlite"));
    ASSERT_TRUE(store.ok());
    (*store)->add(HistoryEntry{0, 1.7e9 - 20, 1.7e9 - 10, "a", "A", "আমি বাংলা গান গাই"});
  }
  {
    auto context = make();
    EXPECT_TRUE(context->engine()->personal().is_seeded());
    EXPECT_EQ(context->engine()->personal().pair_count("বাংলা", "গান"), 1u);
    context->engine()->personal().flush();
  }
  auto again = make();
  EXPECT_EQ(again->engine()->personal().pair_count("বাংলা", "গান"), 1u);
}

}  // namespace
}  // namespace kiv::core
