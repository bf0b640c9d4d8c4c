// kivtool history --db FILE list|search|add|prune: the typing history
// database from the command line.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "core/src/history/history_store.h"
#include "core/src/platform/clock.h"
#include "tools/kivtool/commands.h"
#include "tools/kivtool/options.h"

namespace kiv::tool {

namespace {

// Each usage mistake below prints this after its reason or by itself, except a bad option value,
// whose message already says what is needed.
constexpr const char* kUsage =
    "Usage: kivtool history --db FILE list [--limit N] [--offset N]\n"
    "       kivtool history --db FILE search QUERY [--limit N] [--offset N]\n"
    "       kivtool history --db FILE add ENTRY-JSON|-\n"
    "       kivtool history --db FILE prune --days N | --before UNIX-SECONDS\n";

// Reads the whole text as one number or gives none. from_chars stops at the first character that
// does not fit, so the end pointer has to be checked as well as the error: "12x" parses 12 but
// stops at the x and is refused. Empty text, a leading space or plus sign, and a value too large
// for T are refused too.
template <class T>
std::optional<T> number(std::string_view text) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The value of --limit or --offset when given; false after telling what is
// wrong with it.
bool count_option(const Options& options, std::string_view name, int64_t& out, Io io) {
  // An option that is not given counts as success and leaves out untouched, so the default the
  // caller stored there stands.
  const std::optional<std::string_view> text = options.value(name);
  if (!text) return true;
  auto value = number<int64_t>(*text);
  // The signed type lets "-1" parse, and the range check then refuses it; 0 passes.
  if (!value || *value < 0) {
    io.err << "--" << name << " needs a number that is not negative, not \"" << *text << "\".\n";
    return false;
  }
  out = *value;
  return true;
}

void write_entries(const std::vector<core::HistoryEntry>& entries, std::ostream& out) {
  out << core::write_history_entries(entries) << "\n";
}

// Options that belong to other actions are refused by name.
bool only_options(const Options& options, std::initializer_list<std::string_view> allowed,
                  std::string_view action, Io io) {
  // The parser accepts the options of all actions together, so this is where each action narrows
  // them. The first foreign one in the order given is reported. "db" passes because history() has
  // already used it to open the store.
  for (const auto& [name, value] : options.given()) {
    if (name == "db" || std::find(allowed.begin(), allowed.end(), name) != allowed.end()) continue;
    io.err << "--" << name << " is not an option of " << action << ".\n" << kUsage;
    return false;
  }
  return true;
}

// Serves both list and search, which differ in how many arguments they take and in whether a query
// is passed on. Every mistake in the command line returns 2 before the store is queried.
int list(core::HistoryStore& store, const Options& options, bool search, Io io) {
  const std::vector<std::string_view>& args = options.positional();
  if (!only_options(options, {"limit", "offset"}, search ? "search" : "list", io)) return 2;
  std::string_view query;
  if (search) {
    if (args.size() < 2) {
      io.err << "Search needs a text to look for.\n" << kUsage;
      return 2;
    }
    // positional()[0] is the action itself, so the text to look for is the second argument.
    query = args[1];
  }
  // The action counts as one argument: list allows just that, search one more. For "list a b" the
  // size is 3 and the message names b, the last one.
  if (args.size() > (search ? 2u : 1u)) {
    io.err << "Unknown argument \"" << args.back() << "\".\n" << kUsage;
    return 2;
  }
  int64_t limit = 50;
  int64_t offset = 0;
  // If the limit is wrong the offset is not looked at, so one message is written at most.
  if (!count_option(options, "limit", limit, io) || !count_option(options, "offset", offset, io)) {
    return 2;
  }
  write_entries(store.entries(query, limit, offset), io.out);
  return 0;
}

// The path in db is used for the error message; the store is already open. On success the new id
// goes to standard output by itself, so that a script can read it.
int add(core::HistoryStore& store, std::string_view db, const Options& options, Io io) {
  if (!only_options(options, {}, "add", io)) return 2;
  if (options.positional().size() != 2) {
    io.err << "Add needs one entry as JSON, or - to read it from standard input.\n" << kUsage;
    return 2;
  }
  std::string text(options.positional()[1]);
  if (text == "-") {
    text.clear();
    char buf[4096];
    // The last block is usually short, and read() then reports failure although it delivered
    // bytes, so gcount() decides whether there is more to append. For 5000 bytes, the first pass
    // appends 4096, the second fails but appends 904, and the third gets 0 and ends the loop.
    while (io.in.read(buf, sizeof buf) || io.in.gcount() > 0) {
      text.append(buf, static_cast<size_t>(io.in.gcount()));
    }
  }
  // The text is parsed in full before the store is touched, so an invalid entry changes nothing.
  auto entry = core::read_history_entry(text);
  if (!entry.ok()) {
    io.err << "The history entry is not valid: " << entry.error().detail
           << ". Nothing was added.\n";
    return 1;
  }
  const int64_t id = store.add(*entry);
  // An id of 0 is how the store reports that nothing was inserted.
  if (id == 0) {
    io.err << "The entry could not be added to " << db
           << ". The database may be read-only or busy; try again.\n";
    return 1;
  }
  io.out << id << "\n";
  return 0;
}

// Turns either option into one cutoff in Unix seconds, so that a single delete call serves both.
int prune(core::HistoryStore& store, const Options& options, Io io) {
  if (!only_options(options, {"days", "before"}, "prune", io)) return 2;
  const std::optional<std::string_view> days_text = options.value("days");
  const std::optional<std::string_view> before_text = options.value("before");
  // Comparing the two has_value() results for equality refuses both cases at once: neither option
  // given, and both given.
  if (options.positional().size() != 1 || days_text.has_value() == before_text.has_value()) {
    io.err << "Prune needs --days N or --before UNIX-SECONDS.\n" << kUsage;
    return 2;
  }
  std::optional<double> cutoff;
  if (days_text) {
    // The unsigned type makes from_chars refuse "-1", so the cutoff cannot be put in the future
    // through a negative count. "1.5" is refused as well, because ".5" is left over.
    auto days = number<uint32_t>(*days_text);
    if (!days) {
      io.err << "--days needs a whole number of days, not \"" << *days_text << "\".\n";
      return 2;
    }
    const double now = core::unix_seconds(core::SystemWallClock().now());
    // A day is 86400 seconds, so 30 days put the cutoff 2592000 seconds before now, and 0 days put
    // it at now. The count is converted before multiplying because 32-bit arithmetic would wrap
    // from 49711 days on.
    cutoff = now - static_cast<double>(*days) * 86400.0;
  } else {
    cutoff = number<double>(*before_text);
    // from_chars reads "inf" and "nan" too: the first would delete everything.
    if (!cutoff || !std::isfinite(*cutoff)) {
      io.err << "--before needs a time in Unix seconds, not \"" << *before_text << "\".\n";
      return 2;
    }
  }
  // The cutoff is set by now: each branch above either filled it or returned.
  store.delete_older_than(*cutoff);
  io.out << store.count() << " entries are left.\n";
  return 0;
}

}  // namespace

// Checks the path and the action before opening the store, so a mistyped action never touches a
// database. Returns 2 for a wrong command line and 1 when the store or the entry fails.
int history(Args args, Io io) {
  // The options of all actions together; an option added here also has to be named in the
  // only_options call of each action that accepts it.
  constexpr OptionSpec kSpecs[] = {
      {"db", true}, {"limit", true}, {"offset", true}, {"days", true}, {"before", true}};
  const std::optional<Options> parsed = parse_or_usage(args, kSpecs, kUsage, io);
  if (!parsed) return 2;
  const std::optional<std::string_view> db = parsed->value("db");
  if (!db || parsed->positional().empty()) {
    io.err << kUsage;
    return 2;
  }
  // SQLite takes these for a temporary or in-memory database, or a URI with
  // options of its own: the entries would go nowhere anyone reads.
  if (db->empty() || *db == ":memory:" || db->starts_with("file:")) {
    io.err << "--db needs the path of a database file, not \"" << *db << "\".\n";
    return 2;
  }
  const std::string_view action = parsed->positional().front();
  if (action != "list" && action != "search" && action != "add" && action != "prune") {
    io.err << "Unknown history action \"" << action << "\".\n" << kUsage;
    return 2;
  }
  auto store = core::HistoryStore::open(std::filesystem::path(std::string(*db)));
  if (!store.ok()) {
    io.err << store.error().detail << ".\n";
    return 1;
  }
  if (action == "add") return add(**store, *db, *parsed, io);
  if (action == "prune") return prune(**store, *parsed, io);
  // The check of the action above leaves only list and search at this point.
  return list(**store, *parsed, action == "search", io);
}

}  // namespace kiv::tool
