/*
 * Runs the dictation worker for the page and saves its settings. The catalog and install commands
 * check their input, find the worker beside the program, start it through a launcher made for that
 * call and turn its output or exit code into the reply. Saving starts no worker: it reads,
 * validates and writes the config in the calling thread.
 */
#include "app/src/commands/dictation_commands.h"

#include <algorithm>
#include <memory>
#include <variant>

#include "app/src/commands/args.h"
#include "app/src/state/app_state.h"
#include "app/src/state/io_error_text.h"
#include "dictation/src/config.h"
#include "dictation/src/config_file.h"
#include "dictation/src/launcher.h"
#include "dictation/src/worker_runs.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr const char* kWorkerProgram = "kiv-dictation.exe";
#else
constexpr const char* kWorkerProgram = "kiv-dictation";
#endif

constexpr std::string_view kInstallFailed = "Model installation failed";

}  // namespace

core::Result<fs::path> dictation_worker_path(WindowShell& shell) {
  std::optional<fs::path> folder = shell.resource_folder();
  if (!folder) return core::Error::missing("Kiv couldn't find the folder of its own program");
  // Whether the program exists isn't checked here; a missing one shows as an error when it is
  // started.
  return *folder / kWorkerProgram;
}

Reply dictation_catalog(const fs::path& worker, std::chrono::milliseconds limit) {
  const std::unique_ptr<dictation::WorkerLauncher> launcher = dictation::make_system_launcher();
  core::Result<std::string> output = dictation::run_catalog(*launcher, worker, limit);
  if (!output) return output.take_error();
  core::Result<core::json::Value> catalog = core::json::parse(*output);
  if (!catalog) return catalog.take_error();
  // Parsing and writing again refuses output that isn't JSON and makes the rest compact: {"b": 1,
  // "a": [2]} is answered as {"b":1,"a":[2]}, its keys in the same order.
  return core::json::write(*catalog);
}

core::Status install_speech_model(const fs::path& worker, const std::string& id,
                                  const std::optional<std::string>& path,
                                  const std::function<void(const dictation::Event&)>& on_event) {
  std::vector<std::string> args = path ? std::vector<std::string>{"import", id, *path}
                                       : std::vector<std::string>{"download", id};
  std::optional<std::string> last_error;
  // Each error replaces the one before, and every event still goes on to the caller. With errors A
  // and B, exit 1 answers B, while exit 0 ignores both.
  const auto pass_on = [&](const dictation::Event& event) {
    if (const auto* error = std::get_if<dictation::ErrorEvent>(&event)) last_error = error->message;
    on_event(event);
  };
  const std::unique_ptr<dictation::WorkerLauncher> launcher = dictation::make_system_launcher();
  core::Result<int> exit = dictation::run_model_job(*launcher, worker, std::move(args), pass_on);
  // No exit code at all, for instance because the worker couldn't be started, keeps its own error;
  // the event's message is used for a nonzero exit.
  if (!exit) return exit.take_error();
  if (*exit != 0) return core::Error::io(last_error.value_or(std::string(kInstallFailed)));
  return {};
}

Reply dictation_info(CommandContext& ctx) {
  // The state isn't used further, but a call that comes before it is registered is refused without
  // starting a worker.
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<fs::path> worker = dictation_worker_path(ctx.shell());
  if (!worker) return worker.take_error();
  return dictation_catalog(*worker, kCatalogLimit);
}

Reply dictation_save(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<const core::json::Value*> value = find_arg(ctx, "config");
  if (!value) return value.take_error();
  // A null pointer means the key is absent, which is told apart from a config of the wrong shape.
  if (*value == nullptr) return argument_error(ctx.name(), "config", "missing required key config");
  core::Result<dictation::Config> config = dictation::read_config(**value);
  if (!config) return argument_error(ctx.name(), "config", config.error().detail);
  // A config that reads well but holds an unsupported value gets a plain message, without the
  // "invalid args" wording used for a wrong shape.
  if (std::optional<std::string_view> broken = dictation::validate_config(*config)) {
    return core::Error::invalid(std::string(*broken));
  }
  const core::Status saved = dictation::save_config(*config, core::process_environment(), (*state)->files());
  // The error's code is kept and its text is replaced by the one meant for the page.
  if (!saved) return core::Error{saved.error().code, io_error_text(saved.error())};
  return reply_null();
}

Reply dictation_install(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  core::Result<std::string> id = read_arg<std::string>(ctx, "id");
  if (!id) return id.take_error();
  core::Result<std::optional<std::string>> path = read_optional_arg<std::string>(ctx, "path");
  if (!path) return path.take_error();
  // An exact match, made before the worker is looked for, so "Small" or "small " starts nothing.
  if (std::find(kSpeechModelIds.begin(), kSpeechModelIds.end(), *id) == kSpeechModelIds.end()) {
    return core::Error::invalid("Unknown speech model");
  }
  core::Result<fs::path> worker = dictation_worker_path(ctx.shell());
  if (!worker) return worker.take_error();
  WindowShell& shell = ctx.shell();
  // The callback may hold the shell by reference because this call blocks until the worker has
  // ended.
  const core::Status installed = install_speech_model(
      *worker, *id, *path, [&shell](const dictation::Event& event) {
        shell.emit(kProgressEvent, dictation::write_event(event));  // a failed delivery is dropped
      });
  if (!installed) return installed.error();
  return reply_null();
}

}  // namespace kiv::app
