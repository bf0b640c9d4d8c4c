/*
 * Runs the dictation commands against a fake worker that follows a script of lines such as "emit",
 * "sleep" and "exit", and logs each start. The fixture links the fake into the shell's resource
 * folder and points the dictation home into the test's folder. A test then checks three things:
 * the command's answer, the arguments in the start log, and the progress events the shell
 * recorded.
 */
#include "app/src/commands/dictation_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/src/testing/command_calls.h"
#include "dictation/src/config.h"
#include "dictation/src/testing/fake_worker.h"

namespace kiv::app {
namespace {

using testing::RecordingShell;

namespace fs = std::filesystem;
using dictation::testing::ScopedScript;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// These are in the same compact form in which events are sent to the page, since the tests compare
// the payloads as whole strings.
constexpr const char* kStatus = R"({"type":"status","message":"Downloading 50%"})";
constexpr const char* kErrorA = R"({"type":"error","message":"A"})";
constexpr const char* kErrorB = R"({"type":"error","message":"B"})";

std::string emit(const char* line) { return std::string("emit ") + line; }

// The fake worker stands beside the program, in the shell's resource
// folder, and every start of it is logged.
class DictationCommandsTest : public testing::CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    fs::create_directories(dir_ / "bin");
    // A link, so a test can remove the worker from the folder without touching the fake itself.
    fs::create_symlink(dictation::testing::fake_worker(), dir_ / "bin/kiv-dictation");
    shell_.set_resource_folder(dir_ / "bin");
    ::setenv("KIV_DICTATION_HOME", (dir_ / "home").c_str(), 1);
    ::setenv("FAKE_DICTATION_LOG", (dir_ / "starts.jsonl").c_str(), 1);
  }
  // The environment belongs to the whole process, so the variables are cleared to keep this test's
  // paths from reaching a later one.
  void TearDown() override {
    ::unsetenv("KIV_DICTATION_HOME");
    ::unsetenv("FAKE_DICTATION_LOG");
    CommandsTest::TearDown();
  }
  // Tests hold the result in a named object for as long as the worker should follow the script.
  ScopedScript script(const std::vector<std::string>& lines) { return {dir_ / "script.txt", lines}; }
  // The arguments of each start of the worker, joined by "|".
  std::vector<std::string> starts() {
    std::vector<std::string> out;
    std::istringstream lines(core::testing::read(dir_ / "starts.jsonl"));
    for (std::string line; std::getline(lines, line);) {
      auto value = core::json::parse(line);
      std::string args;
      // Starts at 1 to leave out the program's own name: an argv of worker, "download" and "small"
      // gives "download|small". A log line that isn't JSON gives an empty entry, so the start is
      // still counted.
      for (size_t i = 1; value && i < value->find("argv")->items.size(); ++i) {
        args += (i > 1 ? "|" : "") + value->find("argv")->items[i].string;
      }
      out.push_back(args);
    }
    return out;
  }
  std::vector<std::string> progress() {
    std::vector<std::string> out;
    // Events are kept in the order they were sent, so ElementsAre also checks that order.
    for (const RecordingShell::Event& event : shell_.events()) {
      EXPECT_EQ(event.name, "dictation-progress");
      out.push_back(event.payload);
    }
    return out;
  }
};

TEST_F(DictationCommandsTest, TheCatalogIsTheWorkersAnswer) {
  // An empty file is enough for the model to be listed as installed.
  core::testing::write(dir_ / "home/models/ggml-small-q5_1.bin", "");
  const std::string catalog = value("dictation_info");
  EXPECT_THAT(catalog, StartsWith(R"({"config":{"model":"auto",)"));
  EXPECT_THAT(catalog, HasSubstr(R"("installed":["small"])"));
  EXPECT_THAT(starts(), ElementsAre("catalog"));

  // The catalog is taken even though the worker exits with 1, and what it writes to stderr doesn't
  // mix into it.
  const auto whatever_the_exit = script({"stderr noise", R"(emit  {"b": 1, "a": [2]} )", "exit 1"});
  EXPECT_EQ(value("dictation_info"), R"({"b":1,"a":[2]})");
}

TEST_F(DictationCommandsTest, CatalogFailures) {
  {
    // A worker that prints nothing gives the parser an empty text, hence the error at column 0.
    const auto nothing = script({"exit 0"});
    EXPECT_THAT(value("dictation_info"), StartsWith("error: EOF while parsing a value at line 1 column 0"));
  }
  {
    const auto hung = script({"sleep 100000"});
    // Called directly to pass a limit of zero; through the command, the test would wait the full
    // 30 seconds for the sleeping worker.
    auto catalog = dictation_catalog(dir_ / "bin/kiv-dictation", std::chrono::milliseconds(0));
    ASSERT_FALSE(catalog.ok());
    EXPECT_EQ(catalog.error().detail, "Dictation worker unavailable: it did not answer in time");
    // The worker that ran out of time must be ended and also waited for, or it would remain as a
    // child of the test.
    EXPECT_TRUE(dictation::testing::no_children());
  }
  fs::remove(dir_ / "bin/kiv-dictation");
  EXPECT_EQ(value("dictation_info"), "error: Dictation worker unavailable: No such file or directory (os error 2)");
  // An install reports the system's error alone, without the "Dictation worker unavailable" prefix
  // of the catalog.
  EXPECT_EQ(value("dictation_install", R"({"id":"small"})"), "error: No such file or directory (os error 2)");
  shell_.set_resource_folder(std::nullopt);
  EXPECT_EQ(value("dictation_info"), "error: Kiv couldn't find the folder of its own program");
}

TEST_F(DictationCommandsTest, InstallsPassEachEventOnAndAnswerTheLastError) {
  // The line that isn't an event is passed over, so three events reach the page. Both errors are
  // among them, but only the later one becomes the answer.
  const auto job = script({emit(kStatus), "emit not an event", emit(kErrorA), emit(kErrorB), "exit 1"});
  // The path reaches the worker as one argument, quotes, spaces and all.
  EXPECT_EQ(value("dictation_install", R"({"id":"turbo","path":"/m/my \"turbo\" & x\\"})"), "error: B");
  EXPECT_THAT(progress(), ElementsAre(kStatus, kErrorA, kErrorB));
  // After JSON unescaping the path holds plain quotes and ends in one backslash, characters that
  // would break if a command line were put together without quoting.
  EXPECT_THAT(starts(), ElementsAre(R"(import|turbo|/m/my "turbo" & x\)"));
}

TEST_F(DictationCommandsTest, InstallExitCodes) {
  {
    // An error event followed by exit 0 counts as a success. A path of null is the same as none,
    // so the worker is told to download.
    const auto recovered = script({emit(kErrorA), "exit 0"});
    EXPECT_EQ(value("dictation_install", R"({"id":"cleanup","path":null})"), "null");
  }
  {
    // With a nonzero exit and no error event, the general message is used.
    const auto silent = script({"exit 3"});
    EXPECT_EQ(value("dictation_install", R"({"id":"large-full"})"), "error: Model installation failed");
  }
  EXPECT_THAT(starts(), ElementsAre("download|cleanup", "download|large-full"));
}

TEST_F(DictationCommandsTest, AnUnknownModelStartsNothing) {
  for (const char* id : {"Small", "medium", "", "small "}) {
    EXPECT_EQ(value("dictation_install", R"({"id":")" + std::string(id) + R"("})"), "error: Unknown speech model");
  }
  EXPECT_THAT(value("dictation_install", R"({"path":"x"})"), StartsWith("error: invalid args `id`"));
  EXPECT_THAT(value("dictation_install", R"({"id":"small","path":7})"), StartsWith("error: invalid args `path`"));
  // Neither an unknown id nor a badly typed argument may get as far as starting the worker.
  EXPECT_TRUE(starts().empty());
  EXPECT_TRUE(progress().empty());
}

TEST_F(DictationCommandsTest, SaveChecksThenWrites) {
  const fs::path config = dir_ / "home/config.json";
  // An empty object is a valid config: every field takes its default.
  EXPECT_EQ(value("dictation_save", R"({"config":{}})"), "null");
  EXPECT_EQ(core::testing::read(config), dictation::write_config(dictation::default_config()));
  // The config may also come as an array, whose first item is the model.
  EXPECT_EQ(value("dictation_save", R"({"config":["turbo","bangla"]})"), "null");
  EXPECT_THAT(core::testing::read(config), HasSubstr(R"("model": "turbo")"));
  const std::string saved = core::testing::read(config);

  // "tiny" has the right type but isn't supported, so its message stands alone; a number where a
  // word's text belongs is a wrong shape and is reported as an invalid argument.
  EXPECT_EQ(value("dictation_save", R"({"config":{"model":"tiny"}})"), "error: Choose a supported speech model");
  EXPECT_THAT(value("dictation_save", R"({"config":{"romanWords":{"আমি":1}}})"),
              StartsWith("error: invalid args `config` for command `dictation_save`: "));
  EXPECT_THAT(value("dictation_save", "{}"), StartsWith("error: invalid args `config`"));
  // The refused saves leave the last good config unchanged, byte for byte.
  EXPECT_EQ(core::testing::read(config), saved);
}

}  // namespace
}  // namespace kiv::app
