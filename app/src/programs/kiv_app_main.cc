// kiv-app: calls one page command of the companion program from a terminal
// or a script, on the state the settings window would build for a data
// folder (without pruning the history and without its background threads).
//
//   kiv-app call NAME [JSON] [--folder DIR] [--body FILE] [--header K=V]...
//
// JSON is the arguments object ("{}" when left out); --body sends the
// file's bytes as a raw call with the given headers instead. --folder
// replaces the user's data folder. The answer's JSON value is printed on
// standard output and the status is 0; an error's text goes to standard
// error with status 1; a name that is no command, or a call that cannot be
// made, gives status 2. Events the command sends go to standard error.
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <string>
#include <vector>

#include "app/src/account/account_files.h"
#include "app/src/account/online_parts.h"
#include "app/src/commands/dispatcher.h"
#include "app/src/fonts/font_system.h"
#include "app/src/shell/desktop.h"
#include "app/src/startup/program_args.h"
#include "app/src/startup/setup_app.h"
#include "app/src/system/system_parts.h"
#include "app/src/update/update_parts.h"
#include "core/src/base/file_io.h"

namespace {

using namespace kiv::app;
namespace core = kiv::core;

#ifdef _WIN32
constexpr const char* kKivProgram = "kiv.exe";
#else
constexpr const char* kKivProgram = "kiv";
#endif

constexpr const char* kUsage =
    "Usage: kiv-app call NAME [JSON] [--folder DIR] [--body FILE] [--header K=V]...\n";

// The terminal has no window: events are printed, and nothing is raised.
class CallShell final : public WindowShell {
 public:
  explicit CallShell(core::EnvLookup env) : env_(std::move(env)) {}

  void emit(std::string_view name, std::string_view payload) override {
    std::string line = "{\"event\":\"";
    core::json::append_escaped(line, name);
    line += "\",\"payload\":" + std::string(payload) + "}";
    std::lock_guard lock(mutex_);
    std::cerr << line << std::endl;
  }
  bool raise_main_window() override { return false; }
  std::optional<std::filesystem::path> resource_folder() override { return executable_folder(); }
  core::Status open_with_default_handler(std::string_view address) override {
    return kiv::app::open_with_default_handler(address);
  }
  std::optional<std::filesystem::path> downloads_folder() override { return kiv::app::downloads_folder(env_); }
  void exit(int) override {}

 private:
  core::EnvLookup env_;
  std::mutex mutex_;
};

struct CallArgs {
  std::string name;
  std::string json = "{}";
  std::optional<std::filesystem::path> folder;
  std::optional<std::filesystem::path> body;
  std::vector<std::pair<std::string, std::string>> headers;
};

std::optional<CallArgs> parse_call_args(const std::vector<std::string>& args, std::string& problem) {
  if (args.size() < 3 || args[1] != "call") return std::nullopt;
  CallArgs call;
  call.name = args[2];
  bool have_json = false;
  for (size_t i = 3; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--folder" && has_value) {
      call.folder = args[++i];
    } else if (arg == "--body" && has_value) {
      call.body = args[++i];
    } else if (arg == "--header" && has_value) {
      const std::string& header = args[++i];
      const size_t equals = header.find('=');
      if (equals == std::string::npos) {
        problem = "A header is written NAME=VALUE: " + header;
        return std::nullopt;
      }
      call.headers.emplace_back(header.substr(0, equals), header.substr(equals + 1));
    } else if (!have_json && !arg.starts_with("--")) {
      call.json = arg;
      have_json = true;
    } else {
      problem = "Unexpected argument: " + arg;
      return std::nullopt;
    }
  }
  return call;
}

int call_command(const std::vector<std::string>& args) {
  std::string problem;
  std::optional<CallArgs> call = parse_call_args(args, problem);
  if (!call) {
    std::cerr << (problem.empty() ? "" : problem + "\n") << kUsage;
    return 2;
  }
  Arguments arguments = no_arguments();
  if (call->body) {
    core::Result<std::string> body = core::read_file_bytes(*call->body);
    if (!body) {
      std::cerr << "Can't read the body file " << call->body->string() << "\n";
      return 2;
    }
    arguments = RawBody{std::move(*body), call->headers};
  } else {
    core::Result<core::json::Value> json = core::json::parse(call->json);
    if (!json) {
      std::cerr << "The arguments are not JSON: " << json.error().detail << "\n";
      return 2;
    }
    arguments = std::move(*json);
  }

  const core::EnvLookup env = core::process_environment();
  SystemParts system(env);
  CallShell shell(env);
  Application app(shell, args);
  SetupInputs inputs;
  inputs.data_folder = call->folder.value_or(core::user_folder(env));
  inputs.services.registry = &system.registry();
  inputs.services.system = &system.access();
  OnlineParts online(env, inputs.data_folder);
  online.lend_to(inputs.services);
  // The elevated install step is the companion program beside this tool.
  // Going out of scope, the parts wait for a download that an automatic
  // check started, so that the download is not cut off half-way.
  UpdateParts updates(*online.web, *online.locks, online.monotonic_clock, online.timeouts, env,
                      updates_folder(inputs.data_folder, std::nullopt),
                      current_exe_path().parent_path() / kKivProgram,
                      [&online] { return new_uuid_v4(online.random); }, system.access());
  updates.lend_to(inputs.services);
  const std::unique_ptr<FontSystem> font_system = platform_font_system();
  inputs.services.fonts = font_system.get();
  (void)app.manage(make_app_state(shell, std::move(inputs)));
  TaskRuntime runtime;
  Dispatcher dispatcher(app, all_command_bodies(), runtime);

  std::promise<Answer> answered;
  std::future<Answer> answer = answered.get_future();
  CommandCall command{call->name, std::move(arguments),
                      Responder([&answered](Answer a) { answered.set_value(std::move(a)); })};
  if (!dispatcher.dispatch(command)) {
    std::cerr << "command `" << call->name << "` not found\n";
    return 2;
  }
  const Answer result = answer.get();
  if (result.ok) {
    std::cout << result.value << "\n";
    return 0;
  }
  std::cerr << result.value << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int status = call_command(program_arguments(argc, argv));
  std::cout.flush();
  std::cerr.flush();
  // A command may leave a background thread running; the process does not
  // wait for it.
  std::fflush(nullptr);
  std::_Exit(status);
}
