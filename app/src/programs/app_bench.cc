// Speed of the companion program's commands and start, run by hand:
//
//   kiv_app_bench [--calls N] [--starts N] [--history N]
//
// Commands go through the dispatcher and an in-process shell on a fresh
// data folder, and are timed from the call to its answer. The data
// commands run on a folder whose history.sqlite holds the given number of
// entries and whose stats.json holds a year of days, with the built-in
// engine; the first engine command after the state is made (which builds
// the engine) is timed once. The font rows list the shipped fonts folder
// beside the programs against Debian's Bangla fonts. Starts run the real
// `kiv` on a data folder whose history holds the given number of entries,
// timed from the start of the process to the answer of its first
// `get_settings`.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/src/commands/dispatcher.h"
#include "app/src/fonts/font_catalogue.h"
#include "app/src/registry/file_backed_registry.h"
#include "app/src/startup/setup_app.h"
#include "app/src/system/system_access.h"
#include "app/src/testing/fake_registry.h"
#include "app/src/testing/fake_system.h"
#include "app/src/testing/recording_shell.h"
#include "app/src/testing/stand_in_windows.h"
#include "app/src/window/scripted_admin.h"
#include "core/src/history/history_store.h"
#include "core/src/testing/child_process.h"

namespace {

namespace fs = std::filesystem;
using kiv::core::testing::ChildProcess;
using kiv::core::testing::EnvironmentChanges;
using namespace kiv::app;
using kiv::app::testing::FakeInputProfiles;
using kiv::app::testing::FakeRegistry;
using kiv::app::testing::RecordingShell;
using kiv::app::testing::StandInWindows;
using Clock = std::chrono::steady_clock;

// Timings in milliseconds, filled by `figures` from one run of calls and shown by `print`.
struct Figures {
  double p50 = 0, p99 = 0, max = 0;
};

// Takes its own copy because it sorts. The list must hold at least one timing. Each percentile is
// the element at floor(q * n), with no interpolation: 2000 timings give index 1000 for p50 and
// 1980 for p99, while 20 timings give index 19 for p99, which is the slowest one, so there p99
// equals max.
Figures figures(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
  return {at(0.50), at(0.99), ms.back()};
}

// A limit of 0 reports the figures without one.
void print(const char* what, size_t n, const Figures& f, double limit_ms) {
  std::printf("%-40s n=%-6zu p50 %8.3f ms  p99 %8.3f ms  max %8.3f ms", what, n, f.p50, f.p99, f.max);
  // The limit is compared with p99 only. A row that goes over says so, but the bench carries on
  // and its exit status does not change.
  if (limit_ms > 0) std::printf("  (p99 limit %.0f ms: %s)", limit_ms, f.p99 < limit_ms ? "ok" : "OVER");
  std::printf("\n");
}

// The steady clock keeps a change of the system time from bending a measurement.
double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Makes a new unique folder and returns the path of `name` inside it, which is not created yet.
// Callers therefore remove `parent_path()` at the end, since removing the returned path would
// leave the unique folder behind.
fs::path scratch(const char* name) {
  // A writable array, because mkdtemp replaces the X's in place.
  char pattern[] = "/tmp/kiv-bench-XXXXXX";
  const fs::path dir = ::mkdtemp(pattern);
  return dir / name;
}

// The dispatcher over the state the window would build for `data`.
class BenchApp {
 public:
  // The services carry plain pointers, such as the registry's, so what they point at has to
  // outlive this object. The benches declare those objects first for that reason.
  BenchApp(const fs::path& data, AppServices services) {
    SetupInputs inputs;
    inputs.data_folder = data;
    inputs.services = std::move(services);
    (void)app_.manage(make_app_state(shell_, inputs));
  }

  // From the call to its answer; a call that fails, or whose answer lacks
  // `expect`, ends the bench.
  double time(const std::string& name, const std::string& args, std::string_view expect = "") {
    int id = 0;
    const auto start = Clock::now();
    // Making the call is part of the measured time. The shell stores the call's number in `id`,
    // which is then used to fetch the matching answer.
    CommandCall call = shell_.call(name, args, &id);
    const std::optional<Answer> answer = dispatcher_.dispatch(call) ? shell_.answer(id) : std::nullopt;
    // Keeps a quick error or an answer from an incomplete set-up out of the figures. Exiting here
    // runs no local destructors and no clean-up, so the scratch folder stays on disk.
    if (!answer || !answer->ok || answer->value.find(expect) == std::string::npos) {
      std::fprintf(stderr, "%s failed: %s\n", name.c_str(), answer ? answer->value.c_str() : "(none)");
      std::exit(1);
    }
    // Read after the check above, so the search for `expect` is counted too.
    return ms_since(start);
  }

  // `n` calls, taking the arguments in turn.
  Figures time_calls(const std::string& name, const std::vector<std::string>& args, size_t n,
                     std::string_view expect = "") {
    std::vector<double> ms;
    // Wraps round the list: with eight arguments, call 8 uses the first one again. `args` must not
    // be empty, and `n` must be at least 1 for `figures` to have a timing.
    for (size_t i = 0; i < n; ++i) ms.push_back(time(name, args[i % args.size()], expect));
    return figures(ms);
  }

 private:
  // The order of these members matters: the application is built on the shell, and the dispatcher
  // on the application and the runtime. Destruction runs the other way, so the dispatcher goes
  // before what it was given.
  RecordingShell shell_;
  Application app_{shell_, {"kiv"}};
  TaskRuntime runtime_;
  Dispatcher dispatcher_{app_, all_command_bodies(), runtime_};
};

void bench_commands(size_t calls) {
  const fs::path folder = scratch("data");
  FakeRegistry registry;
  AppServices services;
  services.registry = &registry;
  BenchApp bench(folder, std::move(services));
  const std::string settings =
      R"({"settings":{"typingMode":"phoneticFirst","maxSuggestions":5,"historyRetentionDays":0}})";
  // Runs before `get_settings`, so the reads below come after settings have been saved.
  print("save_settings (write and mirror)", calls, bench.time_calls("save_settings", {settings}, calls), 20);
  print("get_settings", calls, bench.time_calls("get_settings", {"{}"}, calls), 5);
  fs::remove_all(folder.parent_path());
}

// The system commands on the file-backed registry of a healthy machine,
// with the stand-in Windows' scripts as the tools.
void bench_system_commands(size_t calls) {
  const fs::path base = scratch("system");
  FileBackedRegistry registry(RegistryFolders::in(base / "registry"));
  // Creates the key if needed and sets one value in it. Failures are dropped here; a set-up that
  // lacks something shows up later, when a command's answer lacks the expected text.
  const auto put = [&](Hive hive, const std::string& key, const std::string& name, const kiv::core::RegistryValue& v,
                       RegistryView view = RegistryView::k64) {
    auto opened = registry.create(hive, key, view);
    if (opened) (void)(*opened)->set(name, v);
  };
  const std::string clsid = "{2CF33833-82FA-4121-A523-2CAA8743490D}";
  const fs::path dll = base / "Kiv/tsf-0.1.9/x64/kiv_tsf.dll";
  fs::create_directories(dll.parent_path());
  std::ofstream(dll) << "library";
  // The library is registered in both the 64-bit and the 32-bit view, because 64-bit Windows keeps
  // separate COM registrations for the two kinds of program.
  put(Hive::kLocalMachine, "SOFTWARE\\Classes\\CLSID\\" + clsid + "\\InprocServer32", "",
      kiv::core::registry_sz(dll.string()));
  put(Hive::kLocalMachine, "SOFTWARE\\Classes\\CLSID\\" + clsid + "\\InprocServer32", "",
      kiv::core::registry_sz(dll.string()), RegistryView::k32);
  (void)registry.create(Hive::kLocalMachine, "SOFTWARE\\Microsoft\\CTF\\TIP\\" + clsid, RegistryView::k64);
  put(Hive::kLocalMachine, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
      "PROCESSOR_ARCHITECTURE", kiv::core::registry_sz("AMD64"));
  // bn-BD is in this list as well, so it ends up with two input methods: this one and the
  // keyboard's own, added below.
  for (const char* language : {"en-US", "en-GB", "fr-FR", "bn-BD"}) {
    put(Hive::kCurrentUser, std::string("Control Panel\\International\\User Profile\\") + language,
        "0409:00000409", registry_dword(1));
  }
  // The value's name is the language prefix, the class id and a second braced id, joined without a
  // separator.
  put(Hive::kCurrentUser, "Control Panel\\International\\User Profile\\bn-BD",
      "0845:" + clsid + "{DB2363E2-0896-4AD3-996C-B59085697701}", registry_dword(1));
  StandInWindows windows(base / "Windows");
  windows.service("TextInputManagementService", 2, 4);
  std::unique_ptr<ToolRunner> runner = system_tool_runner();
  SystemTools tools(windows.folder(), *runner);
  FakeInputProfiles profiles;
  ScriptedAdminRunner admin;
  // The lookups find nothing and the program's path is fixed, so these answers do not come from
  // the machine running the bench.
  SystemAccess system{registry,
                      tools,
                      profiles,
                      admin,
                      [](std::string_view) { return std::optional<std::string>(); },
                      [] { return kiv::core::Result<fs::path>(fs::path("/opt/kiv/kiv")); },
                      base / "Kiv",
                      [] { return std::optional<std::string>(); }};

  AppServices services;
  services.registry = &registry;
  services.system = &system;
  BenchApp bench(base / "data", std::move(services));
  print("keyboard_enabled (file registry)", calls, bench.time_calls("keyboard_enabled", {"{}"}, calls, "true"), 5);
  // Checks are run less often than plain commands, but at least ten times: 2000 calls give 100
  // checks, and 100 calls give 10, not 5.
  const size_t checks = std::max<size_t>(calls / 20, 10);
  // Requiring "Running." in the answer ties the timing to a check that found something running.
  print("pc_check (stand-in tools)", checks, bench.time_calls("pc_check", {"{}"}, checks, "Running."), 100);
  fs::remove_all(base.parent_path());
}

// fonts_list on the shipped fonts folder beside the programs, with the
// fonts of fonts-noto-core and fonts-beng-extra as the system's; every call
// reads both font folders again, from a warm page cache.
void bench_font_commands(size_t calls) {
  const fs::path base = scratch("fonts");
  const fs::path system_fonts = base / "windows" / "Fonts";
  fs::create_directories(system_fonts);
  // Links instead of copies: removing the scratch folder at the end deletes the links and leaves
  // the installed fonts alone.
  fs::create_directory_symlink("/usr/share/fonts/truetype/noto", system_fonts / "noto");
  fs::create_directory_symlink("/usr/share/fonts/truetype/fonts-beng-extra", system_fonts / "fonts-beng-extra");
  const std::string local = (base / "localappdata").string();
  const std::string windows = (base / "windows").string();
  // Answers for two names only, so the real environment cannot add folders. WINDIR is the parent
  // of the `Fonts` folder made above. The strings are captured by reference and must live as long
  // as this lookup.
  const kiv::core::EnvLookup env = [&](std::string_view name) -> std::optional<std::string> {
    if (name == "LOCALAPPDATA") return local;
    if (name == "WINDIR") return windows;
    return std::nullopt;
  };

  // Put together by hand, not with `BenchApp`, because the catalogue is reached through the state
  // and the fallback fonts folder has to be set.
  RecordingShell shell;
  Application app(shell, {"kiv"});
  SetupInputs inputs;
  inputs.data_folder = base / "data";
  inputs.fallback_fonts_folder = fs::path(KIV_BINARY).parent_path() / "fonts";
  AppState* state = nullptr;
  {
    std::unique_ptr<AppState> made = make_app_state(shell, inputs);
    // Taken before ownership moves to the application; moving the pointer does not move the state,
    // so this address stays good while `app` lives.
    state = made.get();
    (void)app.manage(std::move(made));
  }
  const auto build = Clock::now();
  // Must come before the first `fonts_list`: the catalogue is initialised once, and doing it here
  // makes it use the bench's own `env` and gives its build time a separate row.
  const FontCatalogue& catalogue = *state->catalogue().get_or_init(
      [&] { return font_catalogue(state->fonts_folder(), state->data_folder(), env); });
  std::printf("%-40s %zu families  %8.3f ms (once per process)\n", "font catalogue build",
              catalogue.families().size(), ms_since(build));

  TaskRuntime runtime;
  Dispatcher dispatcher(app, all_command_bodies(), runtime);
  std::vector<double> ms;
  // Runs one call more than asked for: 100 calls make 101 rounds and 100 timings.
  for (size_t i = 0; i <= calls; ++i) {
    int id = 0;
    const auto start = Clock::now();
    CommandCall call = shell.call("fonts_list", "{}", &id);
    const std::optional<Answer> answer = dispatcher.dispatch(call) ? shell.answer(id) : std::nullopt;
    if (!answer || !answer->ok || answer->value.find("Noto Sans Bengali") == std::string::npos) {
      std::fprintf(stderr, "fonts_list failed: %s\n", answer ? answer->value.c_str() : "(none)");
      std::exit(1);
    }
    if (i > 0) ms.push_back(ms_since(start));  // the first call warms the page cache
  }
  print("fonts_list (noto-core, beng-extra)", calls, figures(ms), 300);
  fs::remove_all(base.parent_path());
}

// The folder must already exist. Entries end one minute apart and last 30 seconds each: entry 2
// ends 120 seconds after entry 0. The number at the end of the text makes every entry different
// and gives the search something to find.
void fill_history(const fs::path& data, size_t entries) {
  auto store = kiv::core::HistoryStore::open(data / "history.sqlite");
  if (!store) {
    std::fprintf(stderr, "can't open the history: %s\n", store.error().detail.c_str());
    std::exit(1);
  }
  for (size_t i = 0; i < entries; ++i) {
    const double ended = 1.6e9 + static_cast<double>(i) * 60;
    (void)(*store)->add(kiv::core::HistoryEntry{0, ended - 30, ended, "notepad.exe", "Notepad",
                                                "আমি বাংলায় লিখি entry " + std::to_string(i)});
  }
}

// 2023 is not a leap year, so 365 days run from 1 January to 31 December. Counts cycle from 100 to
// 136: day 36 gets 136 and day 37 gets 100 again.
void write_year_of_stats(const fs::path& data) {
  std::string daily;
  const auto first = std::chrono::sys_days(std::chrono::year(2023) / 1 / 1);
  for (int day = 0; day < 365; ++day) {
    const std::chrono::year_month_day ymd(first + std::chrono::days(day));
    char key[16];
    std::snprintf(key, sizeof key, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
    // The comma goes before each day except the first, which keeps the hand-written JSON valid.
    daily += std::string(day ? "," : "") + "\"" + key + "\":" + std::to_string(100 + day % 37);
  }
  std::FILE* f = std::fopen((data / "stats.json").c_str(), "w");
  std::fprintf(f, "{\"daily\":{%s},\"fixes\":12,\"picks\":34}", daily.c_str());
  std::fclose(f);
}

void bench_data_commands(size_t calls, size_t entries) {
  const fs::path folder = scratch("data");
  fs::create_directories(folder);
  // Both files are written before the application state is made, so the state starts on a full
  // folder.
  fill_history(folder, entries);
  write_year_of_stats(folder);
  FakeRegistry registry;
  AppServices services;
  services.registry = &registry;
  BenchApp bench(folder, std::move(services));

  // Has to be the first engine command on this state; any earlier one would take the building cost
  // and leave this row meaningless.
  const double first = bench.time("phonetic", R"({"text":"ami"})");
  std::printf("%-40s %.1f ms (builds the engine)\n", "first engine command (phonetic)", first);
  const double first_suggestions = bench.time("suggestions", R"({"roman":"amader"})");
  std::printf("%-40s %.1f ms\n", "first suggestions after it", first_suggestions);
  // The warm-up below goes through this list exactly once, so every word has been looked up before
  // the timed calls start.
  const std::vector<std::string> romans = {R"({"roman":"ami"})", R"({"roman":"bangla"})", R"({"roman":"kemon"})",
                                           R"({"roman":"achho"})", R"({"roman":"bhalo"})", R"({"roman":"tumi"})",
                                           R"({"roman":"shubho"})", R"({"roman":"sokal"})"};
  (void)bench.time_calls("suggestions", romans, romans.size());  // warm-up
  print("suggestions (warm)", calls, bench.time_calls("suggestions", romans, calls), 10);
  print("history page of 50", calls, bench.time_calls("history", {R"({"query":"","limit":50})"}, calls), 10);
  // A tenth of the calls, plus one so that a small `--calls` still gives a timing: 2000 becomes
  // 201. With 100000 entries the searched text occurs in eleven of them, 9999 and 99990 to 99999.
  print("history search, page of 50", calls / 10 + 1,
        bench.time_calls("history", {R"({"query":"entry 9999","limit":50})"}, calls / 10 + 1), 0);
  print("summary (a year of stats.json)", calls, bench.time_calls("summary", {"{}"}, calls), 5);
  char what[64];
  std::snprintf(what, sizeof what, "insights (%zu entries)", entries);
  print(what, 20, bench.time_calls("insights", {"{}"}, 20), 100);
  fs::remove_all(folder.parent_path());
}

// All starts share one set of folders, so a later start also finds whatever an earlier one left
// there.
void bench_starts(size_t starts, size_t entries) {
  const fs::path base = scratch("start");
  fs::create_directories(base / "appdata/Kiv");
  fs::create_directories(base / "config");
  fs::create_directories(base / "run");
  fill_history(base / "appdata/Kiv", entries);
  // APPDATA points at the parent of the filled `Kiv` folder. The site is a loopback address, which
  // keeps the starts away from the real one, and the line shell lets the bench talk to the program
  // over its standard input and output.
  const EnvironmentChanges env{{"APPDATA", (base / "appdata").string()},
                               {"XDG_RUNTIME_DIR", (base / "run").string()},
                               {"XDG_CONFIG_HOME", (base / "config").string()},
                               {"LOCALAPPDATA", (base / "localappdata").string()},
                               {"WINDIR", (base / "windows").string()},
                               {"KIV_SITE", "http://127.0.0.1:9"},
                               {"KIV_SHELL", "lines"}};
  std::vector<double> ms;
  for (size_t i = 0; i < starts; ++i) {
    const auto start = Clock::now();
    ChildProcess kiv({KIV_BINARY}, env);
    // Sent without waiting for the program to be ready; the request waits in the pipe until it is
    // read, so the time covers the whole start.
    kiv.write("{\"id\":1,\"cmd\":\"get_settings\"}\n");
    const std::optional<std::string> answer = kiv.read_line();
    ms.push_back(ms_since(start));
    // Only the beginning is compared, which tells a successful answer to request 1 from an error
    // or an event.
    if (!answer || answer->rfind("{\"id\":1,\"ok\":", 0) != 0) {
      std::fprintf(stderr, "kiv did not answer: %s\n", answer.value_or("(nothing)").c_str());
      std::exit(1);
    }
    // Ends the program's input and waits for it to exit before the next round. A start that
    // overlapped a running window would be handed over to it and would not be a full start.
    kiv.close_input();
    (void)kiv.wait();
  }
  char what[64];
  std::snprintf(what, sizeof what, "start to get_settings (%zu entries)", entries);
  print(what, starts, figures(ms), 150);
  fs::remove_all(base.parent_path());
}

// The first match wins, and a name given last without a value is ignored. Text that is not a
// number reads as 0, not as the fallback.
size_t option(int argc, char** argv, const char* name, size_t fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return std::strtoull(argv[i + 1], nullptr, 10);
  }
  return fallback;
}

}  // namespace

// The benches run one after another, each in its own scratch folder. One that fails exits with
// status 1, and those after it do not run.
int main(int argc, char** argv) {
  bench_commands(option(argc, argv, "--calls", 2000));
  bench_data_commands(option(argc, argv, "--calls", 2000), option(argc, argv, "--history", 100000));
  bench_system_commands(option(argc, argv, "--calls", 2000));
  // Listing fonts reads whole folders, so it gets a twentieth of the calls but at least 20: the
  // default 2000 gives 100.
  bench_font_commands(std::max<size_t>(option(argc, argv, "--calls", 2000) / 20, 20));
  bench_starts(option(argc, argv, "--starts", 20), option(argc, argv, "--history", 100000));
  return 0;
}
