// Speed of the history store beside the sqlite3 shell running the same SQL
// on the same file: inserts per second, a page of 50 newest entries at
// offsets 0 and 10,000, and a search that scans every row.
//
//   kiv_history_benchmark [--rows N] [--dir FOLDER]
//
// The shell's figures include parsing the literal SQL and printing the rows
// (to /dev/null); the time of starting the shell is measured with an empty
// script and taken off.
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "core/src/history/history_store.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kiv::core::HistoryEntry;
using kiv::core::HistoryStore;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

HistoryEntry sample_entry(int64_t i) {
  static const char* const kApps[] = {"notepad.exe", "whatsapp.exe", "chrome.exe", "winword.exe"};
  static const char* const kWords[] = {"আমি", "বাংলায়", "লিখি", "hello", "আজ", "খুব", "ভালো",
                                       "দিন", "meeting", "কাল"};
  std::string text;
  for (int w = 0; w < 8; ++w) {
    if (w > 0) text += ' ';
    text += kWords[(i * 7 + w * 3) % 10];
  }
  const char* app = kApps[i % 4];
  return HistoryEntry{0, static_cast<double>(i), i + 4.5, app, app, text};
}

std::string sql_literal(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// Runs `sqlite3 -batch DB` with the script on its standard input; gives the
// wall time, or none when the shell cannot be run.
std::optional<double> run_shell(const fs::path& db, const fs::path& script) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, script.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string db_arg = db.string();
  char name[] = "sqlite3";
  char batch[] = "-batch";
  char* argv[] = {name, batch, db_arg.data(), nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "sqlite3", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::nullopt;
  int status = 0;
  waitpid(pid, &status, 0);
  const double elapsed = seconds_since(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return elapsed;
}

std::optional<double> shell_time(const fs::path& db, const fs::path& dir, const std::string& sql) {
  const fs::path script = dir / "bench-script.sql";
  std::ofstream(script) << sql;
  return run_shell(db, script);
}

// The last column is the library's speed as a multiple of the shell's (above
// 1: the library is faster).
void report(const char* what, double library, std::optional<double> shell, const char* unit,
            bool higher_is_better) {
  std::printf("%-48s library %10.1f %-8s", what, library, unit);
  if (shell) {
    std::printf("  sqlite3 shell %10.1f %-8s  speed ratio %.2f\n", *shell, unit,
                higher_is_better ? library / *shell : *shell / library);
  } else {
    std::printf("  sqlite3 shell not run\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  int64_t rows = 100000;
  fs::path dir = fs::temp_directory_path() / ("kiv-history-bench-" + std::to_string(getpid()));
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view arg = argv[i];
    if (arg == "--rows") rows = std::atoll(argv[i + 1]);
    else if (arg == "--dir") dir = argv[i + 1];
  }
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path lib_db = dir / "library.sqlite";
  const fs::path shell_db = dir / "shell.sqlite";

  auto opened = HistoryStore::open(lib_db);
  if (!opened.ok()) {
    std::cerr << opened.error().detail << "\n";
    return 1;
  }
  HistoryStore& store = **opened;
  (void)HistoryStore::open(shell_db);  // the same schema for the shell's file

  std::printf("history store: %lld rows, each insert its own transaction (WAL, synchronous "
              "NORMAL)\n", static_cast<long long>(rows));

  auto start = Clock::now();
  for (int64_t i = 0; i < rows; ++i) store.add(sample_entry(i));
  const double lib_insert = static_cast<double>(rows) / seconds_since(start);

  const std::optional<double> startup = shell_time(shell_db, dir, ".output /dev/null\n");
  std::ostringstream inserts;
  inserts << "PRAGMA synchronous = NORMAL;\n";
  for (int64_t i = 0; i < rows; ++i) {
    const HistoryEntry e = sample_entry(i);
    inserts << "INSERT INTO entries (started, ended, app_id, app_name, text) VALUES ("
            << e.started << ", " << e.ended << ", " << sql_literal(e.app_id) << ", "
            << sql_literal(e.app_name) << ", " << sql_literal(e.text) << ");\n";
  }
  std::optional<double> shell_insert;
  if (auto t = shell_time(shell_db, dir, inserts.str()); t && startup) {
    shell_insert = static_cast<double>(rows) / (*t - *startup);
  }
  report("insert one entry", lib_insert, shell_insert, "rows/s", true);

  struct Query {
    const char* what;
    std::string_view query;
    int64_t offset;
    int repeat;
    std::string sql;
  };
  const std::string columns = "SELECT id, started, ended, app_id, app_name, text FROM entries ";
  const Query queries[] = {
      {"page of 50 newest, offset 0", "", 0, 2000,
       columns + "ORDER BY ended DESC LIMIT 50 OFFSET 0;\n"},
      {"page of 50 newest, offset 10000", "", 10000, 200,
       columns + "ORDER BY ended DESC LIMIT 50 OFFSET 10000;\n"},
      {"search with no match (scans every row)", "zz_none", 0, 20,
       columns + "WHERE text LIKE '%zz\\_none%' ESCAPE '\\' OR app_name LIKE '%zz\\_none%' "
                 "ESCAPE '\\' ORDER BY ended DESC LIMIT 50 OFFSET 0;\n"},
      {"search 'meeting', first page of 50", "meeting", 0, 500,
       columns + "WHERE text LIKE '%meeting%' ESCAPE '\\' OR app_name LIKE '%meeting%' "
                 "ESCAPE '\\' ORDER BY ended DESC LIMIT 50 OFFSET 0;\n"},
  };
  for (const Query& q : queries) {
    size_t found = 0;
    start = Clock::now();
    for (int r = 0; r < q.repeat; ++r) found += store.entries(q.query, 50, q.offset).size();
    const double lib_us = seconds_since(start) / q.repeat * 1e6;
    std::string script = ".output /dev/null\n";
    for (int r = 0; r < q.repeat; ++r) script += q.sql;
    std::optional<double> shell_us;
    if (auto t = shell_time(lib_db, dir, script); t && startup) {
      shell_us = (*t - *startup) / q.repeat * 1e6;
    }
    char label[96];
    std::snprintf(label, sizeof label, "%s (%zu rows)", q.what, found / q.repeat);
    report(label, lib_us, shell_us, "us/query", false);
  }
  if (!startup) std::printf("(the sqlite3 shell could not be run)\n");
  fs::remove_all(dir);
  return 0;
}
