// Runs every key script in testdata/scripts against a session on a fresh
// user folder. A script is a list of lines; "#" starts a comment.
//
//   settings JSON            writes settings.json (read at the next word)
//   file NAME TEXT           writes a user file
//   past-entry DAYS TEXT     a history entry that ended DAYS days ago
//                            (before the session opens)
//   app ID [NAME]            the application of the keys that follow
//   text-before TEXT         tells the composer the text before the caret
//   keys KEY...              types keys (key_names.h); "expect taken" and
//                            "expect commit" look at the last one
//   choose N | commit        as the host would call them
//   expect marked [TEXT]
//   expect candidates none | A [B] C ...   the selected one in brackets
//   expect commit none | TEXT
//   expect taken yes | no
//   expect context [WORD...]
//   expect predictions N [WORD...]
//   expect stats today|picks|fixes N        read from stats.json
//   expect history N | expect history-text TEXT (the newest entry)
//   expect file NAME missing | contains TEXT | lacks TEXT
//   expect text TEXT | expect shown TEXT   the application's document
//                            without and with the composition
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "core/src/history/history_store.h"
#include "core/src/keys/key_names.h"
#include "core/src/session/session.h"
#include "core/src/testing/fake_document.h"
#include "core/src/testing/fixture_engine.h"
#include "core/src/testing/scratch_folder.h"
#include "core/src/testing/script_files.h"

namespace kiv::core {
namespace {

namespace fs = std::filesystem;

std::string join(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

using testing::split_word;

class ScriptRunner {
 public:
  explicit ScriptRunner(fs::path folder) : folder_(std::move(folder)) {}

  // Runs the script; every failed expectation is reported with its line.
  void run(const std::string& script) {
    testing::run_script(script, [this](const std::string& command, const std::string& rest) {
      step(command, rest);
    });
  }

 private:
  Session& session() {
    if (!session_) {
      ContextOptions options;
      options.folder = folder_;
      auto context = Context::create(testing::fixture_engine_data(), options);
      EXPECT_TRUE(context.ok());
      session_ = std::make_unique<Session>(std::move(context).value());
    }
    return *session_;
  }

  void step(const std::string& command, const std::string& rest) {
    if (command == "settings") {
      testing::write(folder_ / "settings.json", rest);
    } else if (command == "file") {
      auto [name, text] = split_word(rest);
      testing::write(folder_ / name, text);
    } else if (command == "past-entry") {
      ASSERT_FALSE(session_) << "past entries go before the session opens";
      auto [days, text] = split_word(rest);
      auto store = HistoryStore::open(folder_ / "history.sqlite");
      ASSERT_TRUE(store.ok());
      const double ended = unix_seconds(SystemWallClock().now()) - std::stod(days) * 86400.0;
      (*store)->add(HistoryEntry{0, ended - 10, ended, "notepad.exe", "Notepad", text});
    } else if (command == "app") {
      auto [id, name] = split_word(rest);
      app_id_ = id;
      app_name_ = name.empty() ? id : name;
    } else if (command == "text-before") {
      session().composer().set_text_before(rest);
    } else if (command == "keys") {
      auto keys = parse_keys(rest);
      ASSERT_TRUE(keys.ok()) << keys.error().detail;
      for (const KeyPress& key : *keys) {
        last_ = session().key(key.code, key.modifiers, app_id_, app_name_);
        document_.apply(key, last_);
        document_.set_marked(session().composer().marked_text());
      }
    } else if (command == "choose") {
      last_ = KeyResult{session().choose(std::stoul(rest), app_id_, app_name_), true};
      if (last_.commit) document_.insert(*last_.commit);
    } else if (command == "commit") {
      last_ = KeyResult{session().commit(app_id_, app_name_), true};
      if (last_.commit) document_.insert(*last_.commit);
    } else if (command == "expect") {
      auto [what, value] = split_word(rest);
      expect(what, value);
    } else {
      FAIL() << "unknown command " << command;
    }
  }

  void expect(const std::string& what, const std::string& value) {
    // Every expectation looks at an open context, and at its files as a host
    // leaves them when it flushes.
    session().flush();
    if (what == "marked") {
      EXPECT_EQ(session().composer().marked_text(), value);
    } else if (what == "candidates") {
      auto set = session().candidates();
      std::string shown = "none";
      if (set) {
        std::vector<std::string> words;
        for (size_t i = 0; i < set->candidates.size(); ++i) {
          words.push_back(i == set->selected_index ? "[" + set->candidates[i] + "]"
                                                   : set->candidates[i]);
        }
        shown = join(words);
      }
      EXPECT_EQ(shown, value);
    } else if (what == "commit") {
      EXPECT_EQ(last_.commit.value_or("none"), value);
    } else if (what == "taken") {
      EXPECT_EQ(last_.consumed ? "yes" : "no", value);
    } else if (what == "context") {
      EXPECT_EQ(join(session().composer().context_words()), value);
    } else if (what == "predictions") {
      auto [n, words] = split_word(value);
      EXPECT_EQ(join(session().predictions(std::stoul(n))), words);
    } else if (what == "stats") {
      auto [key, n] = split_word(value);
      const Stats stats = read_stats(folder_);
      uint64_t count = 0;
      if (key == "today") {
        auto it = stats.daily.find(local_date(unix_seconds(SystemWallClock().now())));
        count = it == stats.daily.end() ? 0 : it->second;
      } else {
        count = key == "picks" ? stats.picks : stats.fixes;
      }
      EXPECT_EQ(std::to_string(count), n) << key;
    } else if (what == "history" || what == "history-text") {
      auto store = HistoryStore::open(folder_ / "history.sqlite");
      ASSERT_TRUE(store.ok());
      const auto entries = (*store)->entries("", 1000, 0);
      if (what == "history") {
        EXPECT_EQ(std::to_string(entries.size()), value);
      } else {
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.front().text, value);
      }
    } else if (what == "file") {
      auto [name, check] = split_word(value);
      auto [how, text] = split_word(check);
      const fs::path path = folder_ / name;
      const bool exists = fs::exists(path);
      const std::string content = exists ? testing::read(path) : "";
      if (how == "missing") {
        EXPECT_FALSE(exists) << content;
      } else if (how == "contains") {
        EXPECT_NE(content.find(text), std::string::npos) << content;
      } else if (how == "lacks") {
        EXPECT_EQ(content.find(text), std::string::npos) << content;
      } else {
        FAIL() << "unknown file check " << how;
      }
    } else if (what == "text") {
      EXPECT_EQ(document_.text(), value);
    } else if (what == "shown") {
      EXPECT_EQ(document_.shown(), value);
    } else {
      FAIL() << "unknown expectation " << what;
    }
  }

  fs::path folder_;
  std::unique_ptr<Session> session_;
  std::string app_id_ = "notepad.exe";
  std::string app_name_ = "Notepad";
  KeyResult last_;
  testing::FakeDocument document_;
};

class KeyScript : public testing::ScratchFolder,
                  public ::testing::WithParamInterface<std::string> {};

TEST_P(KeyScript, Runs) {
  const fs::path path = fs::path(KIV_TESTDATA_DIR) / "scripts" / (GetParam() + ".keys");
  ScriptRunner(dir_ / "Kiv").run(testing::read(path));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, KeyScript,
    ::testing::ValuesIn(testing::script_names(fs::path(KIV_TESTDATA_DIR) / "scripts", ".keys")),
    [](const auto& test) { return testing::script_test_name(test.param); });

}  // namespace
}  // namespace kiv::core
