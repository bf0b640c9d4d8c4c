// kiv-page-host: the companion page served by the real bridge and command
// dispatcher on a given data folder, with a scripted desktop, for the
// browser tests and the speed script. Never shipped.
//
//   kiv-page-host --folder DIR [--downloads DIR] [-- PAGE-ARGS...]
//
// PAGE-ARGS are the window's own command line (what launch_options reads:
// "--page fonts"). The first line on standard output is
//   {"origin":"http://127.0.0.1:PORT","launch":"<launch address>"}
// and the browser opens the launch address first. Then every dialog,
// notification, opened address, theme and raise is one JSON line:
//   {"dialog":"save",...}  {"opened":"https://..."}  {"notified":T,"body":B}
//   {"permission":"requested"}  {"theme":"dark"}  {"raised":true}
// Standard input takes one JSON line per instruction:
//   {"answer":"save","value":"/tmp/a.png"}    the next save dialog's answer
//                                             ("message": true or false,
//                                             "save" and "open": a path or null)
//   {"emit":"navigate","payload":{...}}      sends the page an event
//   {"permission":false}                    notifications refused from now on
//   {"openFails":"text"}                    opening fails with this text
//   {"elevation":0}                         administrator runs are granted and
//                                           end with this status (null: declined,
//                                           as at the start)
//   {"link":"kiv://signed-in?..."}          a later start with this sign-in link
//                                           (the browser's end of a sign-in)
// The online commands and the sign-in use the site that KIV_SITE names, and
// the registry, the tools, the install folder and the font system are the
// Linux stand-ins, as in `kiv`; the fonts folder is the one beside `kiv`
// (fonts go into fontconfig's folder of the user's fonts, under HOME or
// XDG_DATA_HOME); requests for administrator rights go to a fake. The host ends when its standard input closes, once the calls
// under way have answered.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/src/account/account_files.h"
#include "app/src/account/account_services.h"
#include "app/src/account/online_parts.h"
#include "app/src/commands/dispatcher.h"
#include "app/src/fonts/font_system.h"
#include "app/src/shell/desktop.h"
#include "app/src/startup/app_context.h"
#include "app/src/startup/program_args.h"
#include "app/src/startup/second_instance.h"
#include "app/src/startup/setup_app.h"
#include "app/src/state/window_services.h"
#include "app/src/system/system_parts.h"
#include "app/src/window/scripted_admin.h"
#include "app/src/update/staging.h"
#include "app/src/update/update_parts.h"
#include "app/src/window/bridge_shell.h"
#include "app/src/window/scripted_desktop.h"
#include "app/src/window/page_assets.h"

namespace {

using namespace kiv::app;
namespace core = kiv::core;
namespace json = core::json;
namespace fs = std::filesystem;

std::mutex out_mutex;

void print_line(const std::string& line) {
  std::lock_guard lock(out_mutex);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void print_error(const std::string& problem) {
  std::lock_guard lock(out_mutex);
  std::fprintf(stderr, "kiv-page-host: %s\n", problem.c_str());
}

struct HostArgs {
  fs::path folder;
  std::optional<fs::path> downloads;
  std::vector<std::string> page_args;
};

std::optional<HostArgs> parse_args(const std::vector<std::string>& args) {
  HostArgs out;
  out.page_args.push_back(args.empty() ? "kiv" : args.front());
  bool have_folder = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--") {
      out.page_args.insert(out.page_args.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    }
    if (args[i] == "--folder" && i + 1 < args.size()) {
      out.folder = args[++i];
      have_folder = true;
    } else if (args[i] == "--downloads" && i + 1 < args.size()) {
      out.downloads = fs::path(args[++i]);
    } else {
      return std::nullopt;
    }
  }
  if (!have_folder) return std::nullopt;
  return out;
}

// One instruction from standard input.
void follow(const std::string& line, ScriptedDesktop& desktop, BridgeShell& shell, ScriptedAdminRunner& admin,
            const std::function<void(const std::string&)>& open_link) {
  if (line.find_first_not_of(" \t\r") == std::string::npos) return;
  core::Result<json::Value> parsed = json::parse(line);
  if (!parsed || !parsed->is_object()) return print_error("not an instruction: " + line);
  const json::Value& v = *parsed;
  if (const json::Value* kind = v.find("answer"); kind && kind->is_string()) {
    const json::Value* value = v.find("value");
    desktop.queue_answer(kind->string, value ? *value : json::Value());
  } else if (const json::Value* name = v.find("emit"); name && name->is_string()) {
    const json::Value* payload = v.find("payload");
    shell.emit(name->string, payload ? json::write(*payload) : "null");
  } else if (const json::Value* granted = v.find("permission"); granted && granted->type == json::Type::Bool) {
    desktop.set_permission(granted->boolean);
  } else if (const json::Value* failure = v.find("openFails"); failure && failure->is_string()) {
    desktop.set_open_failure(failure->string);
  } else if (const json::Value* link = v.find("link"); link && link->is_string()) {
    open_link(link->string);
  } else if (const json::Value* status = v.find("elevation")) {
    if (status->type == json::Type::Integer) {
      const int code = static_cast<int>(status->magnitude) * (status->negative ? -1 : 1);
      admin.set_elevated([code] { return code; });
    } else {
      admin.set_elevated({});
    }
  } else {
    print_error("not an instruction: " + line);
  }
}

int host(const std::vector<std::string>& args) {
  std::optional<HostArgs> options = parse_args(args);
  if (!options) {
    std::fprintf(stderr, "Usage: kiv-page-host --folder DIR [--downloads DIR] [-- PAGE-ARGS...]\n");
    return 2;
  }
  core::Result<AssetTable> assets = embedded_page_assets();
  if (!assets) {
    print_error(assets.error().detail);
    return 1;
  }
  core::Result<AppContext> context = create_app_context(std::move(*assets));
  if (!context) {
    print_error(context.error().detail);
    return 1;
  }
  // Everything below lives until the process ends: late answers and the
  // input thread still use it.
  ScriptedDesktop& desktop = *new ScriptedDesktop;
  desktop.on_record = print_line;

  BridgeConfig config;
  config.assets = context->assets;
  config.frame_origin = context->policy.frame_origin;
  config.permissions = context->permissions;
  config.window = context->main_settings();
  config.package = context->package;
  config.identifier = context->identifier;
  config.desktop = ShellDesktop{&desktop, &desktop, &desktop};
  const core::EnvLookup env = core::process_environment();
  auto* online = new OnlineParts(env, options->folder);
  config.random = &online->random;
  config.resource_folder = executable_folder();
  config.downloads_folder = options->downloads.value_or(options->folder / "Downloads");
  config.raise = [] {
    print_line(R"({"raised":true})");
    return true;
  };
  core::Result<std::unique_ptr<BridgeShell>> started = BridgeShell::start(std::move(config));
  if (!started) {
    print_error(started.error().detail);
    return 1;
  }
  BridgeShell& shell = *started->release();
  shell.on_theme([](const std::optional<std::string>& theme) {
    std::string line = "{\"theme\":";
    if (theme) {
      line += '"';
      json::append_escaped(line, *theme);
      line += '"';
    } else {
      line += "null";
    }
    print_line(line + "}");
  });

  auto* system = new SystemParts(env);
  auto* admin = new ScriptedAdminRunner;
  const SystemAccess& real = system->access();
  auto* access = new SystemAccess{real.registry, real.tools, real.profiles, *admin, real.env,
                                  real.program, real.install_folder, real.display_name};
  auto* updates = new UpdateParts(*online->web, *online->locks, online->clock, online->timeouts, env,
                                  updates_folder(options->folder, std::nullopt), KIV_BINARY,
                                  [online] { return new_uuid_v4(online->random); }, real);
  // No font thread: the shipped fonts are installed only when the page asks.
  auto* offline = new OfflineServices;
  auto* services = new AccountServices(online->account, *offline);
  FontSystem* font_system = platform_font_system().release();
  auto* app = new Application(shell, options->page_args);
  auto* runtime = new TaskRuntime;
  auto* dispatcher = new Dispatcher(*app, all_command_bodies(), *runtime);

  std::string first = "{\"origin\":\"";
  json::append_escaped(first, shell.origin());
  first += "\",\"launch\":\"";
  json::append_escaped(first, shell.launch_address());
  print_line(first + "\"}");

  auto open_link = [app, services](const std::string& link) {
    on_second_instance(*app, *services, {"kiv", link}, "");
  };
  std::thread([&desktop, &shell, admin, open_link] {
    std::string line;
    while (std::getline(std::cin, line)) follow(line, desktop, shell, *admin, open_link);
    shell.end();
  }).detach();

  SetupInputs inputs;
  inputs.data_folder = options->folder;
  // The host's own folder has no fonts: the ones built beside `kiv`.
  inputs.fallback_fonts_folder = fs::path(KIV_BINARY).parent_path() / "fonts";
  inputs.services.registry = &system->registry();
  inputs.services.system = access;
  online->lend_to(inputs.services);
  updates->lend_to(inputs.services);
  inputs.services.fonts = font_system;
  return shell.run([dispatcher](CommandCall& call) { return dispatcher->dispatch(call); },
                   [app, services, inputs] { setup_app(*app, *services, inputs); });
}

}  // namespace

int main(int argc, char** argv) {
  const int status = host(program_arguments(argc, argv));
  std::fflush(nullptr);
  // Calls and threads may still be under way: the process does not wait.
  std::_Exit(status);
}
