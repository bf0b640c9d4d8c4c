/*
 * Drives the settings commands and `launch_options` through a real dispatcher, over a scratch
 * folder, a fake registry and a clock that stands still. A test sends the argument text a page
 * would send, then compares the answer with what it left behind: settings.json in pretty form, a
 * copy with a time stamp in the registry, and the history entries that outlived the retention. The
 * fixture keeps these pieces between calls, so the order of saves within a test matters. Tests
 * that need a failing disk or another command line build a second application beside the
 * fixture's.
 */
#include "app/src/testing/command_calls.h"
#include "app/src/commands/settings_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "app/src/commands/dispatcher.h"
#include "app/src/state/app_state.h"
#include "app/src/testing/fake_registry.h"
#include "app/src/testing/recording_shell.h"
#include "core/src/base/file_io.h"
#include "core/src/testing/fake_clock.h"
#include "core/src/testing/scratch_folder.h"
#include "core/src/testing/fake_file_store.h"
#include "core/src/platform/user_store.h"

namespace kiv::app {
namespace {

using testing::FakeRegistry;
using testing::RecordingShell;

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// In seconds this is 1700000000.5. The half second is exact in a double, so the cutoff arithmetic
// below has no rounding to allow for.
constexpr int64_t kNowMillis = 1'700'000'000'500;
constexpr double kNow = kNowMillis / 1000.0;


// Commands answer in compact form while the file is written in pretty form, so this text is for
// comparing answers, not the file.
std::string default_json() { return core::write_settings(core::default_settings(), core::json::Form::Compact); }

// Member order matters here: the application takes the shell, and the dispatcher takes the
// application and the runtime, so each is declared after what it uses and destroyed before it.
class SettingsCommandsTest : public ::testing::Test {
 protected:
  SettingsCommandsTest() {
    auto store = core::HistoryStore::open(std::nullopt);
    // Taken before the store is moved into AppState. Moving the owning pointer leaves the store
    // where it is, so the tests can go on adding and counting entries through this one.
    store_ = store->get();
    AppServices services;
    services.registry = &registry_;
    services.wall_clock = &clock_;
    EXPECT_TRUE(app_.manage(std::make_unique<AppState>(dir_, "/fonts", std::move(*store), std::move(services))));
  }

  Answer call(const std::string& name, std::string_view args = "{}") {
    return testing::dispatch_call(shell_, dispatcher_, name, args);
  }

  // The text is pasted in unchecked, so a test can pass an object, an array or something the
  // command must refuse.
  Answer save(std::string_view settings_json) {
    return call("save_settings", "{\"settings\":" + std::string(settings_json) + "}");
  }

  // The entry starts five seconds before `ended`. Retention is measured from the end, which is why
  // tests give only that time.
  void add_entry(double ended) { store_->add(core::HistoryEntry{0, ended - 5, ended, "a", "A", "text"}); }
  size_t entries() { return store_->entries("", 100, 0).size(); }

  // Reading the file is made to fail, so whatever text comes back can only be the registry's copy.
  std::optional<std::string> mirrored_text() {
    core::testing::FakeFileStore files;
    files.fail(dir_ / "settings.json", core::ErrorCode::AccessDenied);
    return core::store_read(files, registry_.registry(), dir_ / "settings.json");
  }

  fs::path dir_ = core::testing::scratch_folder();
  core::testing::FakeWallClock clock_{std::chrono::system_clock::time_point(std::chrono::milliseconds(kNowMillis))};
  RecordingShell shell_;
  FakeRegistry registry_;
  Application app_{shell_, {"kiv"}};
  TaskRuntime runtime_{2};
  Dispatcher dispatcher_{app_, all_command_bodies(), runtime_};
  // Borrowed from the AppState that `app_` owns; valid as long as `app_` is.
  core::HistoryStore* store_ = nullptr;
};

TEST_F(SettingsCommandsTest, AFreshFolderAnswersTheDefaultsAndWritesNothing) {
  EXPECT_EQ(call("get_settings"), Answer::success(default_json()));
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(SettingsCommandsTest, SaveWritesMirrorsAndPrunesByTheNewRetention) {
  // Seven days are 604800 seconds, so the cutoff is 1699395200.5. The three entries end one second
  // before it, exactly on it and one second after it; only the first may go.
  const double cutoff = kNow - 7 * 86400.0;
  add_entry(cutoff - 1);
  add_entry(cutoff);
  add_entry(cutoff + 1);
  core::Settings settings;
  settings.history_retention_days = 7;
  settings.typing_mode = core::TypingMode::PhoneticOnly;
  const std::string compact = core::write_settings(settings, core::json::Form::Compact);

  EXPECT_EQ(save(compact), Answer::success(compact));
  const std::string pretty = core::write_settings(settings, core::json::Form::Pretty);
  EXPECT_EQ(core::testing::read(dir_ / "settings.json"), pretty);
  EXPECT_THAT(pretty, StartsWith("{\n  \"typingMode\": \"phoneticOnly\",\n"));
  EXPECT_EQ(mirrored_text(), pretty);
  core::testing::FakeFileStore files;
  files.fail(dir_ / "settings.json", core::ErrorCode::AccessDenied);
  // The stamp beside the registry copy is the injected clock's time to the millisecond, not the
  // real time of the test run.
  EXPECT_EQ(core::store_stamp(files, registry_.registry(), dir_ / "settings.json"),
            core::stamp_from_unix_millis(kNowMillis));
  EXPECT_EQ(entries(), 2u);  // the one that ended at the cutoff stays
  EXPECT_EQ(call("get_settings"), Answer::success(compact));

  // The same record again: written and mirrored again, but not pruned.
  add_entry(cutoff - 100);
  // Saving an unchanged record still costs two registry writes. The entry just added is far older
  // than the cutoff yet survives, because pruning follows a change of the retention and 7 was
  // already stored.
  const int writes = registry_.writes();
  EXPECT_EQ(save(compact), Answer::success(compact));
  EXPECT_EQ(registry_.writes(), writes + 2);
  EXPECT_EQ(entries(), 3u);
}

// A save replaces the whole record. The first save stores a font size of 24; the second leaves the
// key out, so the size returns to 18 rather than staying at 24. The unknown key is accepted but
// doesn't reach the file.
TEST_F(SettingsCommandsTest, MissingKeysTakeTheDefaultsNotTheStoredValues) {
  ASSERT_TRUE(save(R"({"fontSize":24,"maxSuggestions":5})").ok);
  const Answer answer = save(R"({"maxSuggestions":5,"notASetting":1})");
  core::Settings expected;
  expected.max_suggestions = 5;
  EXPECT_EQ(answer, Answer::success(core::write_settings(expected, core::json::Form::Compact)));
  EXPECT_THAT(core::testing::read(dir_ / "settings.json"), Not(HasSubstr("notASetting")));
  EXPECT_THAT(core::testing::read(dir_ / "settings.json"), HasSubstr("\"fontSize\": 18.0"));
}

// Settings may also come as an array in field order, here the typing mode and then the suggestion
// count, with the fields past its end taking their defaults. A typing mode may be a plain string
// or an object with the mode as its one key and null as value; the answer uses the string.
TEST_F(SettingsCommandsTest, ArrayFormAndTheTypingModeForms) {
  EXPECT_EQ(save(R"(["phoneticFirst", 3])").value,
            [] {
              core::Settings s;
              s.typing_mode = core::TypingMode::PhoneticFirst;
              s.max_suggestions = 3;
              return core::write_settings(s, core::json::Form::Compact);
            }());
  const Answer map_form = save(R"({"typingMode":{"phoneticOnly":null}})");
  ASSERT_TRUE(map_form.ok) << map_form.value;
  EXPECT_THAT(map_form.value, StartsWith(R"({"typingMode":"phoneticOnly",)"));
}

// The entry ends one second after the epoch, so a prune by seven days would remove it. The first
// case pairs a valid retention of 7 with a bad typing mode to show that no part of a rejected
// record takes effect.
TEST_F(SettingsCommandsTest, RejectedArgumentsWriteMirrorAndPruneNothing) {
  add_entry(1.0);
  // Written straight to disk, not through the command, so the registry's write count is still zero
  // when the cases start.
  std::ofstream(dir_ / "settings.json") << R"({"historyRetentionDays":0})";
  struct Case {
    const char* args;
    const char* detail;
  };
  // Mode names are case-sensitive, and the object form needs exactly one mode with null. A
  // repeated key is an error instead of the last one winning, and a missing `settings` argument is
  // reported under the same prefix as a bad one.
  for (const Case& c : {Case{R"({"settings":{"typingMode":"Dictionary","historyRetentionDays":7}})",
                             "unknown variant `Dictionary`"},
                        Case{R"({"settings":{"typingMode":{}}})", "invalid type"},
                        Case{R"({"settings":{"typingMode":{"dictionary":null,"phoneticOnly":null}}})",
                             "invalid type"},
                        Case{R"({"settings":{"typingMode":{"dictionary":1}}})", "expected null"},
                        Case{R"({"settings":"dictionary"})", "expected struct Settings"},
                        Case{R"({"settings":{"historyRetentionDays":-7}})", "expected u32"},
                        Case{R"({"settings":{"maxSuggestions":1,"maxSuggestions":2}})", "duplicate field"},
                        Case{R"({"setting":{}})", "missing required key settings"}}) {
    const Answer answer = call("save_settings", c.args);
    EXPECT_FALSE(answer.ok) << c.args;
    EXPECT_THAT(answer.value, StartsWith("invalid args `settings` for command `save_settings`: ")) << c.args;
    EXPECT_THAT(answer.value, HasSubstr(c.detail)) << c.args;
  }
  EXPECT_EQ(core::testing::read(dir_ / "settings.json"), R"({"historyRetentionDays":0})");
  EXPECT_EQ(registry_.writes(), 0);
  EXPECT_EQ(entries(), 1u);
}

// One mode and 32 nulls make 33 elements, more than the record has fields. Too short an array is
// filled with defaults, but too long a one is refused.
TEST_F(SettingsCommandsTest, ASurplusArrayElementIsRejected) {
  std::string surplus = "[";
  for (int i = 0; i < 33; ++i) surplus += i == 0 ? "\"dictionary\"" : ",null";
  const Answer answer = save(surplus + "]");
  EXPECT_FALSE(answer.ok);
  EXPECT_THAT(answer.value, HasSubstr("trailing"));
}

// A settings.json that does not parse reads as the defaults; the next save
// must not destroy what the user had in it.
TEST_F(SettingsCommandsTest, AFileThatDoesNotParseIsSetAsideBeforeTheSave) {
  // The object is never closed. Reading it answers the defaults and leaves the file alone; it is
  // the save that moves it aside.
  std::ofstream(dir_ / "settings.json") << "{\"maxSuggestions\": 5,";
  EXPECT_EQ(call("get_settings"), Answer::success(default_json()));
  ASSERT_TRUE(save("{}").ok);
  ASSERT_EQ(core::testing::set_aside_count(dir_ / "settings.json"), 1);
  std::string aside;
  // The end of the new name is not fixed, so the file is found by its prefix. Its bytes must be
  // the broken text exactly.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    if (entry.path().filename().string().starts_with("settings.json.bad-")) aside = core::testing::read(entry.path());
  }
  EXPECT_EQ(aside, "{\"maxSuggestions\": 5,");
  EXPECT_EQ(core::testing::read(dir_ / "settings.json"), core::write_settings(core::default_settings(), core::json::Form::Pretty));
}

// The real file system, except that replacing a file fails as a full disk
// does.
class FullDisk final : public core::FileStore {
 public:
  core::Result<std::string> read_text(const fs::path& path) const override { return real_.read_text(path); }
  core::Result<core::Stamp> modified(const fs::path& path) const override { return real_.modified(path); }
  // Drops the new contents and reports ENOSPC without touching the disk, so the old file stays.
  // The "could not write" context must not show in the text the user gets, which the test below
  // checks.
  core::Status replace(const fs::path& path, std::string_view, core::Flush) const override {
    return core::file_error(path, ENOSPC).within("could not write");
  }
  core::Result<fs::path> set_aside(const fs::path& path) const override { return real_.set_aside(path); }

 private:
  core::PosixFileStore real_;
};

// Checks the write function on its own first, for a full disk and for an unreadable file, and then
// the whole command on a full disk.
TEST_F(SettingsCommandsTest, FailedWritesAnswerTheSystemsTextAndChangeNothing) {
  std::ofstream(dir_ / "settings.json") << R"({"maxSuggestions":3})";
  add_entry(1.0);
  const std::string retention_7 = R"({"historyRetentionDays":7})";
  core::Status full_disk = write_settings_file(std::make_shared<FullDisk>(), dir_ / "settings.json", core::Settings{});
  ASSERT_FALSE(full_disk.ok());
  EXPECT_EQ(full_disk.error().detail, std::string(std::strerror(ENOSPC)) + " (os error 28)");

  // A file that cannot be read is never replaced.
  auto denied = std::make_shared<core::testing::FakeFileStore>();
  // The file has contents but can't be read, which differs from a missing file: a missing one may
  // be created, this one must not be overwritten.
  denied->put(dir_ / "settings.json", "{}");
  denied->fail(dir_ / "settings.json", core::ErrorCode::AccessDenied);
  core::Status refused = write_settings_file(denied, dir_ / "settings.json", core::Settings{});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().detail, "Kiv couldn't read " + (dir_ / "settings.json").string() +
                                        ", so it left the file as it was. Nothing was saved.");
  EXPECT_EQ(denied->text(dir_ / "settings.json"), "{}");

  // Through the command: the answer is the text; no mirror, no pruning,
  // and the stored record stays.
  AppServices services;
  services.registry = &registry_;
  services.files = std::make_shared<FullDisk>();
  Application full(shell_, {"kiv"});
  // A second application over the same folder and registry, differing in its file store and
  // holding no history store.
  ASSERT_TRUE(full.manage(std::make_unique<AppState>(dir_, "/fonts", nullptr, std::move(services))));
  Dispatcher dispatcher(full, all_command_bodies(), runtime_);
  int id = 0;
  CommandCall c = shell_.call("save_settings", R"({"settings":)" + retention_7 + "}", &id);
  ASSERT_TRUE(dispatcher.dispatch(c));
  EXPECT_EQ(shell_.answer(id), Answer::failure(std::string(std::strerror(ENOSPC)) + " (os error 28)"));
  EXPECT_EQ(registry_.writes(), 0);
  EXPECT_EQ(entries(), 1u);
  // Asked through the fixture's application, which reads the same folder with a working file
  // store: the 3 written at the start is still there.
  EXPECT_THAT(call("get_settings").value, HasSubstr("\"maxSuggestions\":3"));
}

// With 30 days the old entry goes. Then the retention changes again, to zero, which means keep
// everything; taken as a number of days it would put the cutoff at now and empty the history.
TEST_F(SettingsCommandsTest, ARetentionChangeToZeroPrunesNothing) {
  add_entry(1.0);
  ASSERT_TRUE(save(R"({"historyRetentionDays":30})").ok);
  EXPECT_EQ(entries(), 0u);
  add_entry(1.0);
  ASSERT_TRUE(save(R"({"historyRetentionDays":0})").ok);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(SettingsCommandsTest, LaunchOptionsAnswerThisProcesssCommandLine) {
  EXPECT_EQ(call("launch_options"), Answer::success(R"({"page":null,"tab":null,"share":null,"text":null})"));
  // One option has its value as the next argument and the other after an equals sign; both forms
  // are read. The share number is answered as a number, not a string.
  Application started(shell_, {"kiv", "--page", "dictation", "--share=2"});
  Dispatcher dispatcher(started, all_command_bodies(), runtime_);
  int id = 0;
  CommandCall c = shell_.call("launch_options", "{}", &id);
  ASSERT_TRUE(dispatcher.dispatch(c));
  EXPECT_EQ(shell_.answer(id), Answer::success(R"({"page":"dictation","tab":null,"share":2,"text":null})"));
}

}  // namespace
}  // namespace kiv::app
