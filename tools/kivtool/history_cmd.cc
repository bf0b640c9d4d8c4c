// kivtool history --db FILE list|search|add|prune: the typing history
// database from the command line.
#include <charconv>
#include <chrono>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "core/src/history/history_store.h"
#include "core/src/platform/clock.h"
#include "tools/kivtool/commands.h"

namespace kiv::tool {

namespace {

constexpr const char* kUsage =
    "Usage: kivtool history --db FILE list [--limit N] [--offset N]\n"
    "       kivtool history --db FILE search QUERY [--limit N] [--offset N]\n"
    "       kivtool history --db FILE add ENTRY-JSON|-\n"
    "       kivtool history --db FILE prune --days N | --before UNIX-SECONDS\n";

template <class T>
std::optional<T> number(std::string_view text) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The value after an option such as --limit; reports what is wrong with it.
template <class T>
bool option_value(Args args, size_t& i, T& out, Io io) {
  const std::string_view name = args[i];
  if (i + 1 >= args.size()) {
    io.err << name << " needs a value.\n";
    return false;
  }
  auto value = number<T>(args[++i]);
  if (!value || *value < 0) {
    io.err << name << " needs a number that is not negative, not \"" << args[i] << "\".\n";
    return false;
  }
  out = *value;
  return true;
}

void write_entries(const std::vector<core::HistoryEntry>& entries, std::ostream& out) {
  out << core::write_history_entries(entries) << "\n";
}

int list(core::HistoryStore& store, Args args, bool search, Io io) {
  std::string_view query;
  int64_t limit = 50;
  int64_t offset = 0;
  size_t i = 0;
  if (search) {
    if (args.empty()) {
      io.err << "Search needs a text to look for.\n" << kUsage;
      return 2;
    }
    query = args[i++];
  }
  for (; i < args.size(); ++i) {
    if (args[i] == "--limit") {
      if (!option_value(args, i, limit, io)) return 2;
    } else if (args[i] == "--offset") {
      if (!option_value(args, i, offset, io)) return 2;
    } else {
      io.err << "Unknown argument \"" << args[i] << "\".\n" << kUsage;
      return 2;
    }
  }
  write_entries(store.entries(query, limit, offset), io.out);
  return 0;
}

int add(core::HistoryStore& store, std::string_view db, Args args, Io io) {
  if (args.size() != 1) {
    io.err << "Add needs one entry as JSON, or - to read it from standard input.\n" << kUsage;
    return 2;
  }
  std::string text(args[0]);
  if (text == "-") {
    text.clear();
    char buf[4096];
    while (io.in.read(buf, sizeof buf) || io.in.gcount() > 0) {
      text.append(buf, static_cast<size_t>(io.in.gcount()));
    }
  }
  auto entry = core::read_history_entry(text);
  if (!entry.ok()) {
    io.err << "The history entry is not valid: " << entry.error().detail
           << ". Nothing was added.\n";
    return 1;
  }
  const int64_t id = store.add(*entry);
  if (id == 0) {
    io.err << "The entry could not be added to " << db
           << ". The database may be read-only or busy; try again.\n";
    return 1;
  }
  io.out << id << "\n";
  return 0;
}

int prune(core::HistoryStore& store, Args args, Io io) {
  std::optional<double> cutoff;
  if (args.size() == 2 && args[0] == "--days") {
    auto days = number<uint32_t>(args[1]);
    if (!days) {
      io.err << "--days needs a whole number of days, not \"" << args[1] << "\".\n";
      return 2;
    }
    const double now = core::unix_seconds(core::SystemWallClock().now());
    cutoff = now - static_cast<double>(*days) * 86400.0;
  } else if (args.size() == 2 && args[0] == "--before") {
    cutoff = number<double>(args[1]);
    if (!cutoff) {
      io.err << "--before needs a time in Unix seconds, not \"" << args[1] << "\".\n";
      return 2;
    }
  } else {
    io.err << "Prune needs --days N or --before UNIX-SECONDS.\n" << kUsage;
    return 2;
  }
  store.delete_older_than(*cutoff);
  io.out << store.count() << " entries are left.\n";
  return 0;
}

}  // namespace

int history(Args args, Io io) {
  if (args.size() < 3 || args[0] != "--db") {
    io.err << kUsage;
    return 2;
  }
  const std::string_view db = args[1];
  const std::string_view action = args[2];
  const Args rest = args.subspan(3);
  if (action != "list" && action != "search" && action != "add" && action != "prune") {
    io.err << "Unknown history action \"" << action << "\".\n" << kUsage;
    return 2;
  }
  auto store = core::HistoryStore::open(std::filesystem::path(std::string(db)));
  if (!store.ok()) {
    io.err << store.error().detail << ".\n";
    return 1;
  }
  if (action == "add") return add(**store, db, rest, io);
  if (action == "prune") return prune(**store, rest, io);
  return list(**store, rest, action == "search", io);
}

}  // namespace kiv::tool
