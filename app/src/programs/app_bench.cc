// Speed of the companion program's commands and start, run by hand:
//
//   kiv_app_bench [--calls N] [--starts N] [--history N]
//
// Commands go through the dispatcher and an in-process shell on a fresh
// data folder, and are timed from the call to its answer. Starts run the
// real `kiv` on a data folder whose history holds the given number of
// entries, timed from the start of the process to the answer of its first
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
#include "app/src/startup/setup_app.h"
#include "app/src/testing/child_process.h"
#include "app/src/testing/fake_registry.h"
#include "app/src/testing/recording_shell.h"
#include "app/src/registry/file_backed_registry.h"
#include "app/src/system/system_access.h"
#include "app/src/testing/fake_system.h"
#include "app/src/testing/stand_in_windows.h"
#include "core/src/history/history_store.h"

namespace {

namespace fs = std::filesystem;
using namespace kiv::app;
using Clock = std::chrono::steady_clock;

struct Figures {
  double p50 = 0, p99 = 0, max = 0;
};

Figures figures(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
  return {at(0.50), at(0.99), ms.back()};
}

void print(const char* what, size_t n, const Figures& f, double limit_ms) {
  std::printf("%-40s n=%-6zu p50 %8.3f ms  p99 %8.3f ms  max %8.3f ms  (p99 limit %.0f ms: %s)\n", what, n,
              f.p50, f.p99, f.max, limit_ms, f.p99 < limit_ms ? "ok" : "OVER");
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

fs::path scratch(const char* name) {
  char pattern[] = "/tmp/kiv-bench-XXXXXX";
  const fs::path dir = ::mkdtemp(pattern);
  return dir / name;
}

void bench_commands(size_t calls) {
  const fs::path folder = scratch("data");
  RecordingShell shell;
  FakeRegistry registry;
  Application app(shell, {"kiv"});
  SetupInputs inputs;
  inputs.data_folder = folder;
  inputs.services.registry = &registry;
  (void)app.manage(make_app_state(shell, inputs));
  TaskRuntime runtime;
  Dispatcher dispatcher(app, all_command_bodies(), runtime);

  auto time_calls = [&](const std::string& name, const std::string& args) {
    std::vector<double> ms;
    for (size_t i = 0; i < calls; ++i) {
      int id = 0;
      const auto start = Clock::now();
      CommandCall call = shell.call(name, args, &id);
      if (!dispatcher.dispatch(call) || !shell.answer(id) || !shell.answer(id)->ok) {
        std::fprintf(stderr, "%s failed\n", name.c_str());
        std::exit(1);
      }
      ms.push_back(ms_since(start));
    }
    return figures(ms);
  };
  const std::string settings =
      R"({"settings":{"typingMode":"phoneticFirst","maxSuggestions":5,"historyRetentionDays":0}})";
  print("save_settings (write and mirror)", calls, time_calls("save_settings", settings), 20);
  print("get_settings", calls, time_calls("get_settings", "{}"), 5);
  fs::remove_all(folder.parent_path());
}

// The system commands on the file-backed registry of a healthy machine,
// with the stand-in Windows' scripts as the tools.
void bench_system_commands(size_t calls) {
  const fs::path base = scratch("system");
  FileBackedRegistry registry(RegistryFolders::in(base / "registry"));
  const auto put = [&](Hive hive, const std::string& key, const std::string& name, const kiv::core::RegistryValue& v,
                       RegistryView view = RegistryView::k64) {
    auto opened = registry.create(hive, key, view);
    if (opened) (void)(*opened)->set(name, v);
  };
  const std::string clsid = "{2CF33833-82FA-4121-A523-2CAA8743490D}";
  const fs::path dll = base / "Kiv/tsf-0.1.9/x64/kiv_tsf.dll";
  fs::create_directories(dll.parent_path());
  std::ofstream(dll) << "library";
  put(Hive::kLocalMachine, "SOFTWARE\\Classes\\CLSID\\" + clsid + "\\InprocServer32", "",
      kiv::core::registry_sz(dll.string()));
  put(Hive::kLocalMachine, "SOFTWARE\\Classes\\CLSID\\" + clsid + "\\InprocServer32", "",
      kiv::core::registry_sz(dll.string()), RegistryView::k32);
  (void)registry.create(Hive::kLocalMachine, "SOFTWARE\\Microsoft\\CTF\\TIP\\" + clsid, RegistryView::k64);
  put(Hive::kLocalMachine, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
      "PROCESSOR_ARCHITECTURE", kiv::core::registry_sz("AMD64"));
  for (const char* language : {"en-US", "en-GB", "fr-FR", "bn-BD"}) {
    put(Hive::kCurrentUser, std::string("Control Panel\\International\\User Profile\\") + language,
        "0409:00000409", registry_dword(1));
  }
  put(Hive::kCurrentUser, "Control Panel\\International\\User Profile\\bn-BD",
      "0845:" + clsid + "{DB2363E2-0896-4AD3-996C-B59085697701}", registry_dword(1));
  StandInWindows windows(base / "Windows");
  windows.service("TextInputManagementService", 2, 4);
  std::unique_ptr<ToolRunner> runner = system_tool_runner();
  SystemTools tools(windows.folder(), *runner);
  FakeInputProfiles profiles;
  FakeAdminRunner admin;
  SystemAccess system{registry,
                      tools,
                      profiles,
                      admin,
                      [](std::string_view) { return std::optional<std::string>(); },
                      [] { return kiv::core::Result<fs::path>(fs::path("/opt/kiv/kiv")); },
                      base / "Kiv",
                      [] { return std::optional<std::string>(); }};

  RecordingShell shell;
  Application app(shell, {"kiv"});
  SetupInputs inputs;
  inputs.data_folder = base / "data";
  inputs.services.registry = &registry;
  inputs.services.system = &system;
  (void)app.manage(make_app_state(shell, inputs));
  TaskRuntime runtime;
  Dispatcher dispatcher(app, all_command_bodies(), runtime);
  auto time_calls = [&](const std::string& name, size_t n, const char* expect) {
    std::vector<double> ms;
    for (size_t i = 0; i < n; ++i) {
      int id = 0;
      const auto start = Clock::now();
      CommandCall call = shell.call(name, "{}", &id);
      const std::optional<Answer> answer = dispatcher.dispatch(call) ? shell.answer(id) : std::nullopt;
      if (!answer || !answer->ok || answer->value.find(expect) == std::string::npos) {
        std::fprintf(stderr, "%s failed: %s\n", name.c_str(), answer ? answer->value.c_str() : "(none)");
        std::exit(1);
      }
      ms.push_back(ms_since(start));
    }
    return figures(ms);
  };
  print("keyboard_enabled (file registry)", calls, time_calls("keyboard_enabled", calls, "true"), 5);
  const size_t checks = std::max<size_t>(calls / 20, 10);
  print("pc_check (stand-in tools)", checks, time_calls("pc_check", checks, "Running."), 100);
  fs::remove_all(base.parent_path());
}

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

void bench_starts(size_t starts, size_t entries) {
  const fs::path base = scratch("start");
  fs::create_directories(base / "appdata/Kiv");
  fs::create_directories(base / "config");
  fs::create_directories(base / "run");
  fill_history(base / "appdata/Kiv", entries);
  const std::vector<std::string> env = environment_with({{"APPDATA", (base / "appdata").string()},
                                                         {"XDG_RUNTIME_DIR", (base / "run").string()},
                                                         {"XDG_CONFIG_HOME", (base / "config").string()},
                                                         {"KIV_SITE", "http://127.0.0.1:9"}});
  std::vector<double> ms;
  for (size_t i = 0; i < starts; ++i) {
    const auto start = Clock::now();
    ChildProcess kiv({KIV_BINARY}, env);
    kiv.write("{\"id\":1,\"cmd\":\"get_settings\"}\n");
    const std::optional<std::string> answer = kiv.read_line();
    ms.push_back(ms_since(start));
    if (!answer || answer->rfind("{\"id\":1,\"ok\":", 0) != 0) {
      std::fprintf(stderr, "kiv did not answer: %s\n", answer.value_or("(nothing)").c_str());
      std::exit(1);
    }
    kiv.close_input();
    (void)kiv.wait();
  }
  char what[64];
  std::snprintf(what, sizeof what, "start to get_settings (%zu entries)", entries);
  print(what, starts, figures(ms), 150);
  fs::remove_all(base.parent_path());
}

size_t option(int argc, char** argv, const char* name, size_t fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return std::strtoull(argv[i + 1], nullptr, 10);
  }
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  bench_commands(option(argc, argv, "--calls", 2000));
  bench_system_commands(option(argc, argv, "--calls", 2000));
  bench_starts(option(argc, argv, "--starts", 20), option(argc, argv, "--history", 100000));
  return 0;
}
