/*
 * Exercises the home lookup, loading and saving, mostly on real files in a scratch folder.
 * `ConfigFile` points the home variable at a nested folder that does not exist yet, so a first
 * save has to create it. A fake store stands in where a read must be denied, and the last test
 * runs a reader thread against repeated saves.
 */
#include "dictation/src/config_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>

#include "core/src/testing/fake_file_store.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::dictation {
namespace {

namespace fs = std::filesystem;

// An environment of given variables that notes which names were asked for.
struct FakeEnv {
  // `std::less<>` lets `find` take a string_view without building a string.
  std::map<std::string, std::string, std::less<>> vars;
  std::set<std::string, std::less<>> asked;
  core::EnvLookup lookup() {
    // Captures `this`, so a lookup sees later changes to `vars` and must not outlive the struct.
    // The name is noted before the search, so absent variables are recorded too.
    return [this](std::string_view name) -> std::optional<std::string> {
      asked.insert(std::string(name));
      auto it = vars.find(name);
      if (it == vars.end()) return std::nullopt;
      return it->second;
    };
  }
};

using core::testing::read;
using core::testing::write;

std::vector<std::string> folder_names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorting lets the tests compare by position.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DictationHome, OverrideThenUserFolderReadAnewEachCall) {
  FakeEnv env;
#ifdef _WIN32
  const std::string appdata = "C:/appdata";
#else
  const std::string appdata = "/appdata";
#endif
  env.vars = {{"KIV_DICTATION_HOME", "relative/home"}, {"APPDATA", appdata}};
  const core::EnvLookup lookup = env.lookup();
  EXPECT_EQ(dictation_home(lookup), fs::path("relative/home"));
  // The override ends the search: the user folder's variable is not even asked for.
  EXPECT_EQ(env.asked.count("APPDATA"), 0u);
  // The same `lookup` is used after the change, which shows that no earlier answer is kept.
  env.vars.erase("KIV_DICTATION_HOME");
  EXPECT_EQ(dictation_home(lookup), fs::path(appdata + "/Kiv/dictation"));
  EXPECT_EQ(config_path(lookup), fs::path(appdata + "/Kiv/dictation/config.json"));
  EXPECT_EQ(models_folder(lookup), fs::path(appdata + "/Kiv/dictation/models"));
  env.vars = {{"KIV_DICTATION_HOME", ""}};
  EXPECT_EQ(dictation_home(lookup), fs::path(""));
}

class ConfigFile : public core::testing::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    env_.vars = {{"KIV_DICTATION_HOME", (dir_ / "home" / "deep").string()}};
  }
  fs::path home() const { return dir_ / "home" / "deep"; }
  fs::path file() const { return home() / "config.json"; }
  core::EnvLookup env() { return env_.lookup(); }

  FakeEnv env_;
};

TEST_F(ConfigFile, MissingFileGivesDefaultsAndWritesNothing) {
  auto config = load_config(env());
  ASSERT_TRUE(config.ok());
  EXPECT_EQ(*config, default_config());
  EXPECT_FALSE(fs::exists(home()));
}

TEST_F(ConfigFile, LoadErrors) {
  // One entry here and 256 from the loop make 257, one above the limit.
  std::string many_entries = "\"a\"";
  for (int i = 1; i < 257; ++i) many_entries += ",\"a\"";
  const struct {
    const char* name;
    std::string text;
    const char* fragment;
  } cases[] = {
      {"byte-order mark", "\xEF\xBB\xBF{}", "at line 1 column"},
      {"second value", "{}\n{}", "at line 2 column"},
      {"not UTF-8", "{\"model\": \"\xff\"}", "not UTF-8"},
      {"broken rule", R"({"model": "Small"})", "Choose a supported speech model"},
      {"257 entries", "[\"auto\", \"mixed\", false, \"\", [" + many_entries + "]]",
       "Use at most 256 vocabulary entries of 100 characters each"},
  };
  for (const auto& c : cases) {
    write(file(), c.text);
    auto config = load_config(env());
    ASSERT_FALSE(config.ok()) << c.name;
    EXPECT_NE(config.error().detail.find(c.fragment), std::string::npos)
        << c.name << " -> " << config.error().detail;
  }
  fs::remove(file());
  // A folder in the file's place must give an error, not the defaults of a missing file.
  fs::create_directory(file());
  EXPECT_FALSE(load_config(env()).ok()) << "a folder named config.json exists but cannot be read";
}

TEST_F(ConfigFile, SaveWritesTheExactTextAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(save_config(default_config(), env()).ok());
  EXPECT_EQ(read(file()), write_config(default_config()));
  // The full listing would reveal a leftover temporary file or a set-aside copy.
  EXPECT_EQ(folder_names(home()), std::vector<std::string>{"config.json"});

  Config changed;
  changed.model = "turbo";
  changed.roman_words = {{"আমি", "ami"}};
  ASSERT_TRUE(save_config(changed, env()).ok());
  auto back = load_config(env());
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, changed);
  EXPECT_EQ(folder_names(home()), std::vector<std::string>{"config.json"});
}

TEST_F(ConfigFile, SaveSetsAsideAFileThatDoesNotLoad) {
  // The first text is cut-off JSON; the second parses but names an unknown mode. Both must be set
  // aside.
  for (const char* old : {"{\"model\": ", R"({"mode": "klingon"})"}) {
    write(file(), old);
    ASSERT_TRUE(save_config(default_config(), env()).ok());
    EXPECT_EQ(read(file()), write_config(default_config()));
    std::vector<std::string> names = folder_names(home());
    ASSERT_EQ(names.size(), 2u);
    // "config.json" is a prefix of the set-aside name and so sorts first, which fixes the indexes
    // used here.
    EXPECT_EQ(names[0], "config.json");
    // A reverse search from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(names[1].rfind("config.json.bad-", 0), 0u) << names[1];
    EXPECT_EQ(read(home() / names[1]), old);
    // Removed so that the next round again finds exactly two names.
    fs::remove(home() / names[1]);
  }
}

TEST_F(ConfigFile, AFileThatCannotBeReadIsNeitherLoadedNorReplaced) {
  auto files = std::make_shared<core::testing::FakeFileStore>();
  const std::string old = R"({"model": "small"})";
  files->put(file(), old);
  files->fail(file(), core::ErrorCode::AccessDenied);
  auto loaded = load_config(env(), *files);
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error().code, core::ErrorCode::AccessDenied);
  EXPECT_NE(loaded.error().detail.find("access is denied"), std::string::npos) << loaded.error().detail;
  // The save meets the same denied read and must refuse. The unchanged text and the zero count
  // below show that it neither replaced the file nor took it for a damaged one.
  core::Status st = save_config(default_config(), env(), files);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().code, core::ErrorCode::AccessDenied);
  EXPECT_EQ(files->text(file()), old);
  EXPECT_EQ(files->set_aside_count(), 0u);

  // A home that cannot be created fails with the system's text.
  write(dir_ / "plain-file", "");
  // The home now lies beneath a plain file, where no folder can be created.
  env_.vars["KIV_DICTATION_HOME"] = (dir_ / "plain-file" / "home").string();
  st = save_config(default_config(), env());
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.error().detail.find("Not a directory"), std::string::npos) << st.error().detail;
}

TEST_F(ConfigFile, ReaderRacingSavesNeverFindsNoFile) {
  Config a;
  a.model = "small";
  Config b;
  b.model = "turbo";
  // Saved before the thread starts, so the reader has a file to find from its first load.
  ASSERT_TRUE(save_config(a, env()).ok());
  // Holds its own copy of the path. `FakeEnv` inserts into `asked` on each lookup, which two
  // threads must not do at once.
  const core::EnvLookup lookup = [home = home().string()](std::string_view name) {
    return name == "KIV_DICTATION_HOME" ? std::optional<std::string>(home) : std::nullopt;
  };
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!done.load()) {
      auto config = load_config(lookup);
      // No save here writes "auto", so that model can only come from the defaults returned for a
      // missing file.
      if (!config.ok() || config->model == "auto") ++bad;
    }
  });
  int saved = 0;
  std::string failure;
  for (; saved < 100; ++saved) {
    const core::Status status = save_config(saved % 2 ? a : b, lookup);
    // Leaves the loop instead of asserting: returning from the test with the reader still joinable
    // would terminate the program.
    if (!status.ok()) {
      failure = status.error().detail;
      break;
    }
  }
  done = true;
  reader.join();
  EXPECT_EQ(saved, 100) << failure;
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace kiv::dictation
