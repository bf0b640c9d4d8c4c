#include "core/src/history/history_store.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/src/base/file_io.h"
#include "core/src/base/os.h"
#include "core/src/base/utf.h"

namespace kiv::core {

namespace {

// Read-write, created when missing, URI file names, no SQLite mutex.
constexpr int kOpenFlags =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
static_assert(kOpenFlags == 0x8046);
constexpr int kBusyTimeoutMs = 5000;

// Synchronous NORMAL is safe with the write-ahead journal (a power cut can
// lose the last entries, never the database) and spares a flush to disk for
// every entry.
constexpr const char* kSchema =
    "PRAGMA journal_mode = WAL;\n"
    "PRAGMA synchronous = NORMAL;\n"
    "CREATE TABLE IF NOT EXISTS entries (\n"
    "id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "started REAL NOT NULL, ended REAL NOT NULL,\n"
    "app_id TEXT NOT NULL, app_name TEXT NOT NULL, text TEXT NOT NULL);\n"
    "CREATE INDEX IF NOT EXISTS entries_ended ON entries(ended);";

constexpr const char* kInsert =
    "INSERT INTO entries (started, ended, app_id, app_name, text) VALUES (?1, ?2, ?3, ?4, ?5)";
constexpr const char* kCount = "SELECT COUNT(*) FROM entries";
constexpr const char* kDeleteOne = "DELETE FROM entries WHERE id = ?1";
constexpr const char* kDeleteAll = "DELETE FROM entries";
constexpr const char* kVacuum = "VACUUM";
constexpr const char* kDeleteOlder = "DELETE FROM entries WHERE ended < ?1";
constexpr const char* kListFiltered =
    "SELECT id, started, ended, app_id, app_name, text FROM entries\n"
    "WHERE text LIKE ?1 ESCAPE '\\' OR app_name LIKE ?1 ESCAPE '\\'\n"
    "ORDER BY ended DESC LIMIT ?2 OFFSET ?3";
constexpr const char* kListAll =
    "SELECT id, started, ended, app_id, app_name, text FROM entries ORDER BY ended DESC LIMIT ?1 "
    "OFFSET ?2";
// The (?1 + 1)-th newest row's place in the listing's order, from the index
// alone: none when there are no more than ?1 rows.
constexpr const char* kCut = "SELECT ended, id FROM entries ORDER BY ended DESC, id DESC LIMIT 1 OFFSET ?1";
// Every row, or the rows after the cut (?1, ?2), by a scan of the table (NOT
// INDEXED: a range on the index would look every row up in the table
// again). The columns are the listing's, app_name too: a row whose name
// does not read is left out of the listing, so of the visit too.
constexpr const char* kScanAll = "SELECT id, started, ended, app_id, app_name, text FROM entries NOT INDEXED";
constexpr const char* kScanAfter =
    "SELECT id, started, ended, app_id, app_name, text FROM entries NOT INDEXED WHERE (ended, id) > (?1, ?2)";

// One prepared statement, finalised when it goes out of scope.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      sqlite3_finalize(stmt_);
      stmt_ = nullptr;
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }

  bool ok() const { return stmt_ != nullptr && ok_; }
  sqlite3_stmt* get() const { return stmt_; }

  Statement& text(int n, std::string_view value) {
    if (ok()) {
      ok_ = sqlite3_bind_text64(stmt_, n, value.data(), value.size(), SQLITE_STATIC,
                                SQLITE_UTF8) == SQLITE_OK;
    }
    return *this;
  }
  Statement& real(int n, double value) {
    if (ok()) ok_ = sqlite3_bind_double(stmt_, n, value) == SQLITE_OK;
    return *this;
  }
  Statement& integer(int n, int64_t value) {
    if (ok()) ok_ = sqlite3_bind_int64(stmt_, n, value) == SQLITE_OK;
    return *this;
  }

  // Runs a statement that gives no rows; true when it completed.
  bool run() { return ok() && sqlite3_step(stmt_) == SQLITE_DONE; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  bool ok_ = true;
};

void run_ignoring_failure(sqlite3* db, const char* sql) {
  Statement st(db, sql);
  (void)st.run();
}

// is_valid_utf8, quicker over what typed texts are mostly made of: ASCII
// and the Bangla block (E0 A6 or A7 and a continuation byte, all valid)
// are stepped over without decoding.
bool valid_text(std::string_view s) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  for (size_t i = 0; i < s.size();) {
    if (byte(i) < 0x80) {
      ++i;
    } else if (byte(i) == 0xE0 && i + 2 < s.size() && (byte(i + 1) == 0xA6 || byte(i + 1) == 0xA7) &&
               (byte(i + 2) & 0xC0) == 0x80) {
      i += 3;
    } else {
      return is_valid_utf8(s.substr(i));
    }
  }
  return true;
}

// The row at the statement's cursor, its texts valid until the next step;
// none when a column holds another type or text that is not UTF-8. Each
// column is fetched once and read as a value: every column call takes the
// statement's checks again, which a year of rows feels.
std::optional<HistoryRow> row_view(sqlite3_stmt* stmt) {
  const auto number = [](sqlite3_value* v) -> std::optional<double> {
    const int type = sqlite3_value_type(v);
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return std::nullopt;
    return sqlite3_value_double(v);
  };
  const auto text = [](sqlite3_value* v) -> std::optional<std::string_view> {
    if (sqlite3_value_type(v) != SQLITE_TEXT) return std::nullopt;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int size = sqlite3_value_bytes(v);
    const std::string_view value = bytes == nullptr ? "" : std::string_view(bytes, static_cast<size_t>(size));
    if (!valid_text(value)) return std::nullopt;
    return value;
  };
  sqlite3_value* id = sqlite3_column_value(stmt, 0);
  if (sqlite3_value_type(id) != SQLITE_INTEGER) return std::nullopt;
  const auto started = number(sqlite3_column_value(stmt, 1));
  const auto ended = number(sqlite3_column_value(stmt, 2));
  const auto app_id = text(sqlite3_column_value(stmt, 3));
  const auto app_name = text(sqlite3_column_value(stmt, 4));
  const auto typed = text(sqlite3_column_value(stmt, 5));
  if (!started || !ended || !app_id || !app_name || !typed) return std::nullopt;
  return HistoryRow{sqlite3_value_int64(id), *started, *ended, *app_id, *app_name, *typed};
}

std::optional<HistoryEntry> read_row(sqlite3_stmt* stmt) {
  const std::optional<HistoryRow> r = row_view(stmt);
  if (!r) return std::nullopt;
  return HistoryEntry{r->id, r->started, r->ended, std::string(r->app_id), std::string(r->app_name),
                      std::string(r->text)};
}

bool is_busy(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The schema batch, run again while the file is busy, up to the busy
// time-out: the switch to the write-ahead journal of a new file takes a lock
// that SQLite's busy handler does not wait for, so the second of two
// processes opening a new file at once would fail at once.
int run_schema(sqlite3* db) {
  constexpr int kPauseMs = 20;
  int rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
  for (int waited = 0; is_busy(rc) && waited < kBusyTimeoutMs; waited += kPauseMs) {
    sqlite3_sleep(kPauseMs);
    rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
  }
  return rc;
}

// The LIKE pattern of a search: backslash, "%" and "_" escaped with a
// backslash (the statements name it as the escape), then "%" on both sides.
std::string history_search_pattern(std::string_view trimmed_query) {
  std::string pattern = "%";
  for (char c : trimmed_query) {
    if (c == '\\' || c == '%' || c == '_') pattern += '\\';
    pattern += c;
  }
  pattern += '%';
  return pattern;
}

}  // namespace

Result<std::unique_ptr<HistoryStore>> HistoryStore::open(
    const std::optional<std::filesystem::path>& path) {
  std::string name = ":memory:";
  if (path) {
    if (path->has_parent_path()) {
      // A folder that cannot be made fails the open below.
      (void)os::create_folders(path->parent_path());
    }
    name = path_to_utf8(*path);
  }
  sqlite3* opened = nullptr;
  // SQLite hands out a connection even when the open fails; it is closed
  // either way.
  int rc = sqlite3_open_v2(name.c_str(), &opened, kOpenFlags, nullptr);
  Connection db(opened);
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    rc = run_schema(db.get());
  }
  if (rc != SQLITE_OK) {
    std::string detail = "Couldn't open the typing history database";
    if (path) detail += " " + path_to_utf8(*path);
    detail += ": ";
    detail += db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc);
    return Error::io(std::move(detail));
  }
  return std::unique_ptr<HistoryStore>(new HistoryStore(std::move(db)));
}

void HistoryStore::CloseConnection::operator()(sqlite3* db) const { sqlite3_close(db); }

HistoryStore::~HistoryStore() = default;

int64_t HistoryStore::add(const HistoryEntry& entry) {
  std::lock_guard lock(mutex_);
  Statement st(db_.get(), kInsert);
  st.real(1, entry.started)
      .real(2, entry.ended)
      .text(3, entry.app_id)
      .text(4, entry.app_name)
      .text(5, entry.text);
  // The last inserted row id of the connection would name an older row after
  // a failed insert; a caller that deletes by the id given back must never
  // get one, so a failure gives 0, which no row has.
  if (!st.run()) return 0;
  return sqlite3_last_insert_rowid(db_.get());
}

int64_t HistoryStore::count() {
  std::lock_guard lock(mutex_);
  Statement st(db_.get(), kCount);
  if (!st.ok() || sqlite3_step(st.get()) != SQLITE_ROW) return 0;
  return sqlite3_column_int64(st.get(), 0);
}

void HistoryStore::delete_entry(int64_t id) {
  std::lock_guard lock(mutex_);
  Statement st(db_.get(), kDeleteOne);
  (void)st.integer(1, id).run();
}

void HistoryStore::delete_all() {
  std::lock_guard lock(mutex_);
  run_ignoring_failure(db_.get(), kDeleteAll);
  run_ignoring_failure(db_.get(), kVacuum);
}

void HistoryStore::delete_older_than(double cutoff) {
  if (!std::isfinite(cutoff)) return;
  std::lock_guard lock(mutex_);
  Statement st(db_.get(), kDeleteOlder);
  (void)st.real(1, cutoff).run();
}

std::vector<HistoryEntry> HistoryStore::entries(std::string_view query, int64_t limit,
                                                int64_t offset) {
  const std::string_view trimmed = trim(query);
  const bool filtered = !trimmed.empty();
  // Bound without a copy, so it is declared before the statement that uses it.
  const std::string pattern = filtered ? history_search_pattern(trimmed) : std::string();
  std::lock_guard lock(mutex_);
  Statement st(db_.get(), filtered ? kListFiltered : kListAll);
  if (filtered) {
    st.text(1, pattern).integer(2, limit).integer(3, offset);
  } else {
    st.integer(1, limit).integer(2, offset);
  }
  // A row that does not read (a text that is not UTF-8, a blob, a time that
  // is no number) is left out, and so are the rows a failing step would
  // have given: one bad row must not hide the whole history.
  std::vector<HistoryEntry> rows;
  while (st.ok() && sqlite3_step(st.get()) == SQLITE_ROW) {
    if (auto row = read_row(st.get())) rows.push_back(std::move(*row));
  }
  return rows;
}

void HistoryStore::visit_newest(int64_t limit, const std::function<void(const HistoryRow&)>& visit) {
  std::lock_guard lock(mutex_);
  // One read transaction, so the cut and the scan see the same rows while
  // the text service adds more. Without it they still read, each as of
  // its own start, and nothing is ended that this did not begin.
  const bool began = Statement(db_.get(), "BEGIN").run();
  {
    Statement cut(db_.get(), kCut);
    // A negative limit takes every row, as LIMIT does.
    cut.integer(1, limit < 0 ? std::numeric_limits<int64_t>::max() : limit);
    const int found = cut.ok() ? sqlite3_step(cut.get()) : SQLITE_ERROR;
    const bool has_cut = found == SQLITE_ROW;
    // Without a cut (the history holds no more rows than the limit) the
    // scan compares nothing; with one, the cut's values are bound as they
    // are stored, whatever their type. A cut that fails visits nothing.
    Statement st(db_.get(), has_cut ? kScanAfter : kScanAll);
    const auto bind_cut = [&](int n) {
      return st.ok() && sqlite3_bind_value(st.get(), n, sqlite3_column_value(cut.get(), n - 1)) == SQLITE_OK;
    };
    const bool bound = has_cut ? bind_cut(1) && bind_cut(2) : found == SQLITE_DONE;
    while (bound && st.ok() && sqlite3_step(st.get()) == SQLITE_ROW) {
      if (const std::optional<HistoryRow> row = row_view(st.get())) visit(*row);
    }
  }
  if (began) run_ignoring_failure(db_.get(), "COMMIT");
}

bool HistoryStore::moved() {
  std::lock_guard lock(mutex_);
  int moved = 0;
  if (sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) {
    return false;
  }
  return moved != 0;
}

}  // namespace kiv::core
