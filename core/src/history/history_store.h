// The typing history database history.sqlite: one row per closed typing
// entry in the table `entries`, indexed by `ended`.
//
// Several processes open the same file at once (every application that
// types through the keyboard, and the companion program); the write-ahead
// journal lets readers run beside one writer, and a writer that finds the
// file locked waits up to five seconds. Within a process any thread may call
// the store: one mutex serialises every use of the connection, so SQLite's
// own mutex is left off. Nothing is cached between operations.
//
// Opening waits for a busy file (another process creating it) up to the
// same five seconds. After a successful open the store reports no failures:
// a count that fails gives 0, a listing leaves out the rows that do not
// read, a change that fails does nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "core/src/base/result.h"
#include "core/src/records/history_entry.h"

struct sqlite3;

namespace kiv::core {

// One row as visit_newest hands it out: its texts are valid during the call.
struct HistoryRow {
  int64_t id = 0;
  double started = 0.0;
  double ended = 0.0;
  std::string_view app_id;
  std::string_view app_name;
  std::string_view text;
};

class HistoryStore {
 public:
  // With a path: creates its missing parent folders and opens or creates the
  // database there. Without one: a private in-memory database that ends with
  // the store.
  static Result<std::unique_ptr<HistoryStore>> open(
      const std::optional<std::filesystem::path>& path);

  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;
  ~HistoryStore();

  // Stores the entry under a new row id (the entry's own id is ignored) and
  // gives that id, or 0 when the insert failed.
  int64_t add(const HistoryEntry& entry);
  int64_t count();
  // Deletes one row; an id that does not exist changes nothing.
  void delete_entry(int64_t id);
  // Deletes every row and shrinks the file.
  void delete_all();
  // Deletes the rows whose `ended` is before the cut-off (Unix seconds); a
  // cut-off that is not finite deletes nothing (infinity would take all).
  void delete_older_than(double cutoff);
  // Newest first by `ended`. A query (trimmed) that is not empty keeps the
  // rows whose text or application name holds it literally; ASCII letters
  // match regardless of case. Rows that do not read are left out.
  std::vector<HistoryEntry> entries(std::string_view query, int64_t limit, int64_t offset);
  // The rows entries("", limit, 0) gives, one at a time and in no
  // particular order, without a list of records: for a caller that reads a
  // year of history at once (the insights). They are found without the
  // index's lookup of every row: the (limit + 1)-th newest (by `ended`,
  // then id, as the index orders them) comes from the index alone, and a
  // scan of the table gives the rows after it, or every row when there is
  // no such row; both in one read transaction. `visit` runs under the
  // store's lock and must not call the store.
  void visit_newest(int64_t limit, const std::function<void(const HistoryRow&)>& visit);
  // Whether the database file was deleted, renamed or moved since the open:
  // the connection then writes into a file nobody will read again.
  bool moved();

 private:
  struct CloseConnection {
    void operator()(sqlite3* db) const;
  };
  using Connection = std::unique_ptr<sqlite3, CloseConnection>;
  explicit HistoryStore(Connection db) : db_(std::move(db)) {}

  std::mutex mutex_;
  Connection db_;  // used only under mutex_
};

}  // namespace kiv::core
