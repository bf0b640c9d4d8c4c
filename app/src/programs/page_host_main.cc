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

#include "app/src/shell/desktop.h"
#include "app/src/startup/app_context.h"
#include "app/src/startup/companion.h"
#include "app/src/startup/program_args.h"
#include "app/src/window/bridge_shell.h"
#include "app/src/window/page_assets.h"
#include "app/src/window/scripted_admin.h"
#include "app/src/window/scripted_desktop.h"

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

// Ends the process as it is: calls and threads may still be under way.
[[noreturn]] void end_now(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

// Returns only when the host cannot start.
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
  // The desktop, the graph and the shell are never released: the host ends
  // the process when its loop ends, while late answers and the input thread
  // may still use them.
  ScriptedDesktop desktop;
  desktop.on_record = print_line;
  ScriptedAdminRunner admin;
  CompanionOptions companion_options;
  // No font thread: the shipped fonts are installed only when the page asks.
  companion_options.install_fonts = false;
  // The host's own folder has no fonts: the ones built beside `kiv`.
  companion_options.fallback_fonts_folder = fs::path(KIV_BINARY).parent_path() / "fonts";
  companion_options.commands_admin = &admin;
  Companion companion({core::process_environment(), options->folder, KIV_BINARY}, std::move(companion_options));

  BridgeConfig config;
  config.assets = context->assets;
  config.frame_origin = context->policy.frame_origin;
  config.permissions = context->permissions;
  config.window = context->main_settings();
  config.package = context->package;
  config.identifier = context->identifier;
  config.desktop = ShellDesktop{&desktop, &desktop, &desktop};
  config.random = &companion.random();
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
  BridgeShell& shell = **started;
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
  companion.open(shell, options->page_args);

  std::string first = "{\"origin\":\"";
  json::append_escaped(first, shell.origin());
  first += "\",\"launch\":\"";
  json::append_escaped(first, shell.launch_address());
  print_line(first + "\"}");

  auto open_link = [&companion](const std::string& link) { companion.hand_over({"kiv", link}, ""); };
  std::thread([&desktop, &shell, &admin, open_link] {
    std::string line;
    while (std::getline(std::cin, line)) follow(line, desktop, shell, admin, open_link);
    shell.end();
  }).detach();

  end_now(shell.run([&companion](CommandCall& call) { return companion.dispatch(call); },
                    [&companion] { companion.set_up_window(); }));
}

}  // namespace

int main(int argc, char** argv) { end_now(host(program_arguments(argc, argv))); }
