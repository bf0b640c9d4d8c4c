// The programs as a user starts them: `kiv` as the settings window on its
// JSON-line channel, its single instance across processes, and `kiv-app
// call`. Every start gets its own data, runtime and registry folders and a
// closed loopback site, so nothing leaves the machine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "core/src/base/file_io.h"
#include "core/src/base/json.h"
#include "core/src/records/settings.h"
#include "core/src/testing/child_process.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;
using core::testing::ChildProcess;
using core::testing::EnvironmentChanges;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* kNoOptions = R"({"page":null,"tab":null,"share":null,"text":null})";

std::string default_settings_json() {
  return core::write_settings(core::default_settings(), core::json::Form::Compact);
}

class ProgramsTest : public ::testing::Test {
 protected:
  ProgramsTest() {
    // A socket path must stay short: the runtime folder lives in /tmp.
    char name[] = "/tmp/kiv-run-XXXXXX";
    runtime_ = ::mkdtemp(name);
    fs::create_directories(dir_ / "appdata");
    fs::create_directories(dir_ / "config");
  }
  ~ProgramsTest() override { fs::remove_all(runtime_); }

  EnvironmentChanges env() const {
    return EnvironmentChanges{{"APPDATA", (dir_ / "appdata").string()},
                              {"XDG_RUNTIME_DIR", runtime_.string()},
                              {"XDG_CONFIG_HOME", (dir_ / "config").string()},
                              {"LOCALAPPDATA", (dir_ / "localappdata").string()},
                              {"WINDIR", (dir_ / "windows").string()},
                              {"KIV_SITE", "http://127.0.0.1:9"}};
  }

  std::unique_ptr<ChildProcess> start_kiv(std::vector<std::string> args = {}) {
    args.insert(args.begin(), KIV_BINARY);
    auto child = std::make_unique<ChildProcess>(args, env());
    EXPECT_TRUE(child->started());
    return child;
  }

  // Sends one request and gives the answer line.
  static std::optional<std::string> ask(ChildProcess& kiv, int id, const std::string& cmd) {
    kiv.write("{\"id\":" + std::to_string(id) + ",\"cmd\":\"" + cmd + "\"}\n");
    return kiv.read_line();
  }

  struct Run {
    std::optional<int> status;
    std::string out;
    std::string err;
  };
  Run run_app(std::vector<std::string> args) const {
    args.insert(args.begin(), KIV_APP_BINARY);
    ChildProcess child(args, env());
    child.close_input();
    Run run;
    run.out = child.read_rest_of_output();
    run.err = child.read_rest_of_errors();
    run.status = child.wait();
    return run;
  }

  fs::path dir_ = core::testing::scratch_folder();
  fs::path runtime_;
};

TEST_F(ProgramsTest, ALaterStartHandsOverAndADeadWindowFreesTheInstance) {
  auto first = start_kiv();
  EXPECT_EQ(ask(*first, 1, "get_settings"), "{\"id\":1,\"ok\":" + default_settings_json() + "}");

  auto later = start_kiv({"--page", "fonts"});
  EXPECT_EQ(later->wait(), 0);
  EXPECT_EQ(first->read_line(),
            R"({"event":"navigate","payload":{"page":"fonts","tab":null,"share":null,"text":null}})");

  // A sign-in link finishes the sign-in and sends no "navigate": with no
  // sign-in started here, the page hears that the link has expired.
  auto signed_in = start_kiv({"kiv://signed-in?code=c&state=s", "--page", "fonts"});
  EXPECT_EQ(signed_in->wait(), 0);
  EXPECT_EQ(first->read_line(),
            R"({"event":"account","payload":{"profile":null,"error":"That sign-in link has expired. )"
            R"(Click Login with Quorlen again."}})");
  EXPECT_EQ(ask(*first, 2, "launch_options"), std::string("{\"id\":2,\"ok\":") + kNoOptions + "}");

  first->kill();
  ASSERT_TRUE(first->wait().has_value());
  auto next = start_kiv({"--tab", "words"});
  EXPECT_EQ(ask(*next, 3, "launch_options"),
            R"({"id":3,"ok":{"page":null,"tab":"words","share":null,"text":null}})");
  next->close_input();
  EXPECT_EQ(next->wait(), 0);
}

TEST_F(ProgramsTest, TheWindowEndsAtTheEndOfItsInput) {
  auto kiv = start_kiv();
  kiv->write("{\"id\":1,\"cmd\":\"nope\"}\n{\"id\":2,\"cmd\":\"pc_check\"}\n");
  kiv->close_input();
  EXPECT_EQ(kiv->read_line(), R"({"id":1,"error":"command `nope` not found"})");
  EXPECT_THAT(kiv->read_line().value_or(""), StartsWith(R"({"id":2,"ok":[{"detail":)"));
  EXPECT_EQ(kiv->wait(), 0);
}

TEST_F(ProgramsTest, KivAppCallAnswersOnOneLine) {
  const fs::path folder = dir_ / "folder";
  Run run = run_app({"call", "get_settings", "--folder", folder.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, default_settings_json() + "\n");

  run = run_app({"call", "save_settings", R"({"settings":{"maxSuggestions":5}})", "--folder", folder.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, StartsWith(R"({"typingMode":"dictionary","maxSuggestions":5,)"));
  EXPECT_THAT(core::read_file_bytes(folder / "settings.json").value_or(""), HasSubstr("\n  \"maxSuggestions\": 5,\n"));
  // The mirror went to the registry folder of XDG_CONFIG_HOME.
  EXPECT_TRUE(fs::exists(dir_ / "config/kiv/registry/HKCU/Software/Quorlen/Kiv/Shared/settings.json.value"));

  run = run_app({"call", "save_settings", "{}", "--folder", folder.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "invalid args `settings` for command `save_settings`: missing required key settings\n");
  EXPECT_TRUE(run.out.empty());

  run = run_app({"call", "get-settings"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "command `get-settings` not found\n");
  EXPECT_EQ(run_app({"call"}).status, 2);
  EXPECT_EQ(run_app({"call", "get_settings", "{bad"}).status, 2);
}

// Twelve companion programs at a time on one data folder, each adding a
// user word, an English word and a spelling word, over ten rounds: every
// word is kept, as each change reads, changes and replaces its file under
// the folder's lock.
TEST_F(ProgramsTest, TwelveCompanionsAtOnceLoseNoWord) {
  constexpr int kCompanions = 12;
  constexpr int kRounds = 10;
  const fs::path folder = dir_ / "folder";
  // English keys are letters only: the number in letters.
  const auto letters = [](int n) {
    std::string out = "qz";
    for (; n > 0; n /= 26) out += static_cast<char>('a' + n % 26);
    return out;
  };
  std::set<std::string> ids, english, spelling;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::unique_ptr<ChildProcess>> calls;
    const auto call = [&](const char* name, const std::string& json) {
      calls.push_back(std::make_unique<ChildProcess>(
          std::vector<std::string>{KIV_APP_BINARY, "call", name, json, "--folder", folder.string()}, env()));
      calls.back()->close_input();
    };
    for (int c = 0; c < kCompanions; ++c) {
      const int n = round * kCompanions + c + 1;
      ids.insert("id" + std::to_string(n));
      english.insert(letters(n));
      spelling.insert("শব্দ" + std::to_string(n));
      call("save_word", R"({"word":{"id":"id)" + std::to_string(n) + R"(","roman":"r","text":"ক"}})");
      call("english_save", R"({"word":{"en":")" + letters(n) + R"(","bn":["কিউ"]}})");
      call("spell_add", R"({"word":"শব্দ)" + std::to_string(n) + R"("})");
    }
    for (const auto& child : calls) {
      (void)child->read_rest_of_output();
      const std::string err = child->read_rest_of_errors();
      EXPECT_EQ(child->wait(), 0) << err;
    }
  }

  const auto texts = [&](const char* file, const char* key) {
    std::set<std::string> out;
    core::Result<core::json::Value> doc = core::json::parse(core::read_file_bytes(folder / file).value_or(""));
    EXPECT_TRUE(doc && doc->is_array()) << file;
    if (!doc) return out;
    for (const core::json::Value& item : doc->items) {
      const core::json::Value* v = key ? item.find(key) : &item;
      if (v != nullptr && v->is_string()) out.insert(v->string);
    }
    return out;
  };
  EXPECT_EQ(texts("user-dictionary.json", "id"), ids);
  EXPECT_EQ(texts("english-words.json", "en"), english);
  EXPECT_EQ(texts("spelling-words.json", nullptr), spelling);
}

}  // namespace
}  // namespace kiv::app
