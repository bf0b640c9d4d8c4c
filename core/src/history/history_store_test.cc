#include "core/src/history/history_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>

#include "core/src/base/file_io.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::core {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<HistoryStore> open_store(const std::optional<fs::path>& path = std::nullopt) {
  auto store = HistoryStore::open(path);
  EXPECT_TRUE(store.ok()) << store.error().detail;
  return store.ok() ? std::move(*store) : nullptr;
}

HistoryEntry entry(double ended, std::string text, std::string app_name = "Notepad") {
  return HistoryEntry{0, ended - 1, ended, "notepad.exe", std::move(app_name), std::move(text)};
}

std::vector<std::string> texts(const std::vector<HistoryEntry>& rows) {
  std::vector<std::string> out;
  for (const HistoryEntry& e : rows) out.push_back(e.text);
  return out;
}

// A second, raw connection for looking at or tampering with the file.
struct RawDb {
  explicit RawDb(const fs::path& path) { sqlite3_open(path_to_utf8(path).c_str(), &db); }
  ~RawDb() { sqlite3_close(db); }
  std::string one(const char* sql) {
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
    return out;
  }
  void exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK); }
  sqlite3* db = nullptr;
};

TEST(HistoryStore, CreatesSchemaInWriteAheadMode) {
  const fs::path file = testing::scratch_folder() / "history.sqlite";
  {
    auto store = open_store(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->count(), 0);
  }
  auto again = open_store(file);  // the CREATE statements leave an existing file alone
  ASSERT_TRUE(again);
  RawDb raw(file);
  EXPECT_EQ(raw.one("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(raw.one("SELECT sql FROM sqlite_master WHERE name = 'entries'"),
            "CREATE TABLE entries (\nid INTEGER PRIMARY KEY AUTOINCREMENT,\n"
            "started REAL NOT NULL, ended REAL NOT NULL,\n"
            "app_id TEXT NOT NULL, app_name TEXT NOT NULL, text TEXT NOT NULL)");
  EXPECT_EQ(raw.one("SELECT sql FROM sqlite_master WHERE name = 'entries_ended'"),
            "CREATE INDEX entries_ended ON entries(ended)");
}

TEST(HistoryStore, ListsNewestFirstInPages) {
  auto store = open_store();
  ASSERT_TRUE(store);
  HistoryEntry first = entry(100.25, "one");
  first.id = 99;  // ignored
  EXPECT_EQ(store->add(first), 1);
  EXPECT_EQ(store->add(entry(300.5, "three")), 2);
  EXPECT_EQ(store->add(entry(200, "two")), 3);
  EXPECT_EQ(store->count(), 3);

  const auto all = store->entries("", 10, 0);
  EXPECT_EQ(texts(all), (std::vector<std::string>{"three", "two", "one"}));
  EXPECT_EQ(all[2], (HistoryEntry{1, 99.25, 100.25, "notepad.exe", "Notepad", "one"}));
  EXPECT_EQ(texts(store->entries("", 2, 1)), (std::vector<std::string>{"two", "one"}));
  EXPECT_TRUE(store->entries("", 10, 3).empty());
  EXPECT_EQ(texts(store->entries(" \t\u3000", 1, 0)), (std::vector<std::string>{"three"}));
}

TEST(HistoryStore, SearchIsLiteralSubstringOfTextOrAppName) {
  auto store = open_store();
  ASSERT_TRUE(store);
  for (const char* text : {"50% off", "50 items", "a_b", "axb", "C:\\dir\\", "ABC news",
                           "আমি বাংলায় লিখি", "plain"}) {
    store->add(entry(static_cast<double>(store->count() + 1), text));
  }
  store->add(entry(50, "from the shop", "Shop 100%"));
  const struct {
    const char* query;
    std::vector<std::string> found;  // newest first
  } cases[] = {
      {"50%", {"50% off"}},
      {"a_b", {"a_b"}},
      {"_", {"a_b"}},
      {"%", {"from the shop", "50% off"}},
      {"dir\\", {"C:\\dir\\"}},
      {"\\", {"C:\\dir\\"}},
      {"abc", {"ABC news"}},
      {"  news ", {"ABC news"}},
      {"বাংলা", {"আমি বাংলায় লিখি"}},
      {"বাংলো", {}},
      {"shop 1", {"from the shop"}},
      {"nothing", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(texts(store->entries(c.query, 100, 0)), c.found) << c.query;
  }
  EXPECT_EQ(texts(store->entries("50", 1, 1)), (std::vector<std::string>{"50% off"}));
}

TEST(HistoryStore, DeletesByIdByAgeAndAll) {
  auto store = open_store();
  ASSERT_TRUE(store);
  store->add(entry(999.999, "earlier"));
  const int64_t kept = store->add(entry(1000, "at the cut-off"));
  store->add(entry(2000, "later"));

  // A cut-off that is no time deletes nothing, an infinite one included.
  for (double bad : {HUGE_VAL, -HUGE_VAL, std::nan("")}) store->delete_older_than(bad);
  EXPECT_EQ(store->count(), 3);
  store->delete_older_than(1000);
  EXPECT_EQ(texts(store->entries("", 10, 0)),
            (std::vector<std::string>{"later", "at the cut-off"}));
  store->delete_entry(12345);
  EXPECT_EQ(store->count(), 2);
  store->delete_entry(kept);
  EXPECT_EQ(texts(store->entries("", 10, 0)), (std::vector<std::string>{"later"}));

  store->delete_all();
  EXPECT_EQ(store->count(), 0);
  EXPECT_EQ(store->add(entry(1, "again")), 4);  // ids are never reused
}

TEST(HistoryStore, TwoHandlesOnOneFileSeeEachOther) {
  const fs::path file = testing::scratch_folder() / "history.sqlite";
  auto a = open_store(file);
  auto b = open_store(file);
  ASSERT_TRUE(a && b);
  a->add(entry(1, "from a"));
  b->add(entry(2, "from b"));
  EXPECT_EQ(texts(a->entries("", 10, 0)), (std::vector<std::string>{"from b", "from a"}));
  EXPECT_EQ(b->count(), 2);
}

TEST(HistoryStore, InMemoryStoresArePrivateAndEndWithTheStore) {
  auto a = open_store();
  ASSERT_TRUE(a);
  a->add(entry(1, "x"));
  a.reset();
  auto b = open_store();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->count(), 0);
}

TEST(HistoryStore, CreatesMissingFoldersAndReportsOnesThatCannotBe) {
  const fs::path dir = testing::scratch_folder();
  EXPECT_TRUE(open_store(dir / "a" / "b" / "history.sqlite"));
  EXPECT_TRUE(fs::exists(dir / "a" / "b" / "history.sqlite"));

  std::ofstream(dir / "plain-file") << "x";
  auto failed = HistoryStore::open(dir / "plain-file" / "sub" / "history.sqlite");
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error().detail.find("Couldn't open the typing history database"),
            std::string::npos);
}

TEST(HistoryStore, FailedInsertGivesNoIdOfAnOlderRow) {
  const fs::path file = testing::scratch_folder() / "history.sqlite";
  auto store = open_store(file);
  ASSERT_TRUE(store);
  const int64_t older = store->add(entry(1, "keep me"));
  ASSERT_EQ(older, 1);
  {
    RawDb raw(file);
    raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON entries WHEN NEW.text = 'refused' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
  const int64_t id = store->add(entry(2, "refused"));
  EXPECT_EQ(id, 0);
  store->delete_entry(id);  // what a caller does with the id it got back
  EXPECT_EQ(texts(store->entries("", 10, 0)), (std::vector<std::string>{"keep me"}));
}

TEST(HistoryStore, RowsThatDoNotReadAreLeftOut) {
  const fs::path file = testing::scratch_folder() / "history.sqlite";
  auto store = open_store(file);
  ASSERT_TRUE(store);
  store->add(entry(1, "fine"));
  {
    RawDb raw(file);
    raw.exec("INSERT INTO entries (started, ended, app_id, app_name, text) VALUES "
             "(1, 2, 'a', 'A', CAST(X'C328' AS TEXT)), (1, 3, 'a', 'A', X'41'), "
             "(1, 'soon', 'a', 'A', 'fine too'), (1, 5, 'a', CAST(X'FF' AS TEXT), 'fine 3')");
  }
  store->add(entry(6, "also fine"));
  EXPECT_EQ(texts(store->entries("", 10, 0)), (std::vector<std::string>{"also fine", "fine"}));
  EXPECT_EQ(texts(store->entries("fine", 10, 0)), (std::vector<std::string>{"also fine", "fine"}));
  EXPECT_EQ(store->count(), 6);
}

TEST(HistoryStore, VisitNewestGivesTheListingsRows) {
  const fs::path file = testing::scratch_folder() / "history.sqlite";
  auto store = open_store(file);
  ASSERT_TRUE(store);
  // Out of order by `ended`, ties broken by id, and rows that do not read,
  // one of which (a text for `ended`) sorts as the newest of all.
  for (const double ended : {5.0, 2.0, 9.0, 5.0, 7.5, 1.0, 9.0, 5.0, 3.0}) {
    store->add(entry(ended, "at " + std::to_string(ended)));
  }
  {
    RawDb raw(file);
    raw.exec("INSERT INTO entries (started, ended, app_id, app_name, text) VALUES "
             "(1, 'soon', 'a', 'A', 'text for a time'), (1, 6, 'a', 'A', CAST(X'C328' AS TEXT))");
  }
  store->add(entry(4, "last added"));
  for (const int64_t limit : {0, 1, 2, 3, 5, 11, 12, 100, -1}) {
    std::vector<HistoryEntry> visited;
    store->visit_newest(limit, [&](const HistoryRow& r) {
      visited.push_back({r.id, r.started, r.ended, std::string(r.app_id), std::string(r.app_name),
                         std::string(r.text)});
    });
    // In the listing's order: newest first, equal times by id.
    std::sort(visited.begin(), visited.end(), [](const HistoryEntry& a, const HistoryEntry& b) {
      return a.ended != b.ended ? a.ended > b.ended : a.id > b.id;
    });
    EXPECT_EQ(visited, store->entries("", limit, 0)) << limit;
  }
  EXPECT_EQ(store->entries("", 3, 0).size(), 2u);  // the text time took a place
}

#ifndef _WIN32
// Windows refuses to delete a file SQLite holds open.
TEST(HistoryStore, KnowsWhenItsFileWasDeleted) {
  const fs::path file = testing::scratch_folder() / "history.sqlite";
  auto store = open_store(file);
  ASSERT_TRUE(store);
  EXPECT_FALSE(store->moved());
  fs::remove(file);
  EXPECT_TRUE(store->moved());
  EXPECT_FALSE(open_store()->moved());  // in memory
}


// Forks its writers, so POSIX only; SQLite's locking is its own on Windows.
TEST(HistoryStore, TwoProcessesAddingAtOnceLoseNothing) {
  const fs::path file = testing::scratch_folder() / "history.sqlite";
  ASSERT_TRUE(open_store(file));  // the schema exists before the writers start
  constexpr int kPerProcess = 400;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      auto store = HistoryStore::open(file);
      int failures = store.ok() ? 0 : 100;
      for (int i = 0; store.ok() && i < kPerProcess; ++i) {
        if ((*store)->add(entry(i, "process " + std::to_string(c))) == 0) ++failures;
      }
      _exit(std::min(failures, 100));
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  auto store = open_store(file);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->count(), 2 * kPerProcess);
  std::set<int64_t> ids;
  for (const HistoryEntry& e : store->entries("", 10000, 0)) ids.insert(e.id);
  EXPECT_EQ(ids.size(), 2u * kPerProcess);
  EXPECT_EQ(store->entries("process 1", 10000, 0).size(), static_cast<size_t>(kPerProcess));
}

// The first processes to open a new file race to switch it to the
// write-ahead journal; every one of them must get its store.
TEST(HistoryStore, SixProcessesCreatingOneFileAtOnceStoreEveryEntry) {
  const fs::path file = testing::scratch_folder() / "new" / "history.sqlite";
  constexpr int kProcesses = 6;
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> children;
  for (int c = 0; c < kProcesses; ++c) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(start[1]);
      char byte;
      (void)read(start[0], &byte, 1);  // returns when the test closes its end
      auto store = HistoryStore::open(file);
      _exit(store.ok() && (*store)->add(entry(c, "process " + std::to_string(c))) != 0 ? 0 : 1);
    }
    if (pid > 0) children.push_back(pid);
  }
  close(start[0]);
  close(start[1]);
  int failed = 0;
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  ASSERT_EQ(children.size(), static_cast<size_t>(kProcesses));
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(open_store(file)->count(), kProcesses);
}
#endif

}  // namespace
}  // namespace kiv::core
