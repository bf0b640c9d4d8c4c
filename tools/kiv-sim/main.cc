// kiv-sim: the Linux host of the text service. It plays the parts the
// system plays on Windows: regsvr32 (register, unregister), the text
// services framework (keytest, and typing: the service loaded from the path
// the registration wrote and called as the framework calls it), and an
// application with a text window, in a terminal or from a script.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/src/base/file_io.h"
#include "core/src/platform/user_folder.h"
#include "core/src/records/settings.h"
#include "tools/kiv-sim/interactive.h"
#include "tools/kiv-sim/loaded_library.h"
#include "tools/kiv-sim/step_report.h"
#include "tsf/src/interfaces.h"
#include "tsf/src/key_mapping.h"
#include "tsf/src/linux/file_registration.h"
#include "tsf/src/linux/sim_host.h"
#include "tsf/src/registration.h"
#include "tsf/src/sim/sim_app.h"
#include "tsf/src/sim/sim_keys.h"
#include "tsf/src/sim/sim_thread_manager.h"

namespace kiv::sim {
namespace {

using tsf::ComRef;
using tsf::HResult;

constexpr const char* kUsage =
    "usage: kiv-sim [OPTION...]                 type in a terminal\n"
    "       kiv-sim [OPTION...] --keys STEPS    type STEPS, print the state after each\n"
    "       kiv-sim [OPTION...] --script FILE   the same with the steps of FILE\n"
    "       kiv-sim register [LIBRARY]\n"
    "       kiv-sim unregister [LIBRARY]\n"
    "       kiv-sim keytest KEY...\n"
    "\n"
    "Typing loads the registered library and plays the framework and an\n"
    "application with a text window: the document shows the composition in\n"
    "[brackets] and the caret as |, the candidate window shows as text beside\n"
    "it, keys the service re-sends are listed; after the first step only what\n"
    "changed is printed. Steps are keys as for keytest and\n"
    "actions: {click:row:N} {click:item:N} {click:tab:N} {click:cell:N}\n"
    "{click:mic} {end-composition} {move-focus} {front:other} {front:mine}\n"
    "{wait:MS}. In a script \"#\" starts a comment.\n"
    "Options: --folder DIR (APPDATA: the user files are in DIR/Kiv),\n"
    "--style NAME and --theme NAME (written into settings.json there),\n"
    "--window (the real candidate window and panel on $DISPLAY, --dpi N\n"
    "for their DPI; {wait:MS} runs their loop), --policy\n"
    "granted|refuse-sync|queued|refuse-all (the document's edit\n"
    "sessions), --app NAME (the application's executable).\n"
    "\n"
    "register and unregister call the library's DllRegisterServer or\n"
    "DllUnregisterServer (the library built with kiv-sim unless one is named;\n"
    "unregister takes the registered one first). keytest loads the registered\n"
    "library, activates it as the framework does and prints whether the text\n"
    "service eats each key. Keys: plain characters, or {Mod+...+Name} with\n"
    "Shift, Ctrl, Alt, AltGr, Win, Caps, Num and a character or a key name\n"
    "(Space, Enter, Tab, Esc, F1, Num0, Delete, RAlt ...).\n"
    "The registry lives in files below $XDG_CONFIG_HOME/kiv/registry.\n";

// Returns 1 so that a command can report and leave in one line with return fail(...).
int fail(const std::string& message) {
  std::fprintf(stderr, "kiv-sim: %s\n", message.c_str());
  return 1;
}

std::optional<tsf::RegistryRoots> roots() {
  return tsf::registry_roots(core::process_environment());
}

// A named library comes first, then for unregister the one the registry points to, then the one
// built with kiv-sim. A named path is made absolute because dlopen searches the library folders
// for a name without a slash: "kiv-sim register x.so" would not look in the current folder.
std::filesystem::path library_argument(const std::vector<std::string>& args) {
  if (args.size() > 1) return std::filesystem::absolute(args[1]);
  if (auto r = roots()) {
    if (args[0] == "unregister") {
      if (auto registered = tsf::registered_library(r->classes, tsf::kTextServiceClsid)) {
        return *registered;
      }
    }
  }
  return KIV_TSF_LIBRARY;
}

int register_command(const std::vector<std::string>& args) {
  if (args.size() > 2) return fail(std::string("too many arguments\n") + kUsage);
  const std::filesystem::path library = library_argument(args);
  auto entry = load_text_service(library);
  if (!entry.ok()) return fail(entry.error().detail);
  const bool registering = args[0] == "register";
  // Both entries were found by load_text_service, which refuses a library that lacks one, so
  // neither pointer is null here.
  const HResult hr = registering ? entry->register_server() : entry->unregister_server();
  if (tsf::failed(hr)) {
    return fail(std::string(registering ? "DllRegisterServer" : "DllUnregisterServer") +
                " failed with " + hresult_text(hr));
  }
  std::printf("%s %s\n", registering ? "registered" : "unregistered", library.c_str());
  return 0;
}

// The text service the framework would start for this keyboard profile.
core::Result<std::filesystem::path> registered_service() {
  const auto r = roots();
  if (!r)
    return core::Error::missing("no registry folder: neither XDG_CONFIG_HOME nor HOME is set");
  const auto library = tsf::registered_library(r->classes, tsf::kTextServiceClsid);
  const auto profile = tsf::registered_profile(r->machine, tsf::kTextServiceClsid,
                                               tsf::kProfileLangId, tsf::kProfileGuid);
  // The library comes from the classes root and the profile from the machine root; with one of
  // them missing the registration is incomplete and counts as none.
  if (!library || !profile) {
    return core::Error::missing("Kiv Keyboard is not registered; run: kiv-sim register");
  }
  if (!profile->enabled) return core::Error::invalid("the Kiv Keyboard profile is turned off");
  return std::filesystem::path(*library);
}

std::string answer_text(HResult hr, bool eaten) {
  if (tsf::failed(hr)) return "failed " + hresult_text(hr);
  return eaten ? "eaten" : "not eaten";
}

// The registered text service, made by its class factory as the framework
// makes it.
core::Result<ComRef<tsf::ComTextInputProcessorEx>> load_service(bool announce) {
  // Each stage needs the one before: the registry gives the path, the library its entry points,
  // DllGetClassObject the factory, and the factory the service. The first stage to fail ends the
  // chain with its own message.
  auto library = registered_service();
  if (!library.ok()) return library.take_error();
  auto entry = load_text_service(*library);
  if (!entry.ok()) return entry.take_error();
  if (announce) std::printf("library %s\n", library->c_str());
  void* factory_out = nullptr;
  HResult hr =
      entry->get_class_object(&tsf::kTextServiceClsid, &tsf::kIidClassFactory, &factory_out);
  if (tsf::failed(hr)) return core::Error::io("DllGetClassObject failed with " + hresult_text(hr));
  // COM returns a pointer with a reference that belongs to the caller, and the ComRef takes that
  // one over. The factory goes at the end of this function; the service holds on through its own
  // reference.
  auto factory =
      ComRef<tsf::ComClassFactory>::adopt(static_cast<tsf::ComClassFactory*>(factory_out));
  void* service_out = nullptr;
  hr = factory->CreateInstance(nullptr, &tsf::kIidTextInputProcessorEx, &service_out);
  if (tsf::failed(hr)) return core::Error::io("CreateInstance failed with " + hresult_text(hr));
  return ComRef<tsf::ComTextInputProcessorEx>::adopt(
      static_cast<tsf::ComTextInputProcessorEx*>(service_out));
}

int keytest_command(const std::vector<std::string>& args) {
  std::string text;
  // The arguments become one text again, parted by spaces, so keytest a {F1} and keytest "a {F1}"
  // read the same. It is parsed before the library loads, so a mistyped key is reported first.
  for (size_t i = 1; i < args.size(); ++i) text += args[i] + " ";
  auto keys = tsf::sim::parse_sim_keys(text);
  if (!keys.ok()) return fail(keys.error().detail);
  if (keys->empty()) return fail(std::string("no keys\n") + kUsage);

  auto service = load_service(true);
  if (!service.ok()) return fail(service.error().detail);
  auto manager = ComRef<tsf::sim::SimThreadManager>::adopt(tsf::sim::SimThreadManager::create());
  constexpr tsf::ClientId kClientId = 1;
  HResult hr = (*service)->ActivateEx(static_cast<tsf::ThreadManager*>(manager.get()), kClientId, 0);
  if (tsf::failed(hr)) return fail("ActivateEx failed with " + hresult_text(hr));

  std::printf("%-16s %-6s %-9s %-5s %s\n", "key", "vk", "code", "mods", "answer");
  for (const tsf::sim::SimKey& key : *keys) {
    // The snapshot with the key's modifiers goes in before the question. The loop asks with the
    // test call and sends no key-down after it.
    manager->set_keyboard(key.keyboard);
    bool eaten = false;
    // A failed test is printed in the answer column and the loop goes on, so Deactivate below is
    // still reached.
    hr = manager->test_key_down(key.vk, &eaten);
    char vk[8];
    char code[10];
    std::snprintf(vk, sizeof vk, "0x%02X", key.vk);
    std::snprintf(code, sizeof code, "0x%X", tsf::key_from_virtual_key(key.vk, key.keyboard));
    std::printf("%-16s %-6s %-9s %-5u %s\n", key.token.c_str(), vk, code,
                tsf::modifier_state(key.keyboard), answer_text(hr, eaten).c_str());
  }
  hr = (*service)->Deactivate();
  if (tsf::failed(hr)) return fail("Deactivate failed with " + hresult_text(hr));
  return 0;
}

// An empty optional means the option was not given. window_dpi does two jobs: being set turns the
// real windows on, and its text is what the library reads.
struct TypingOptions {
  std::optional<std::string> folder;
  std::optional<std::string> style;
  std::optional<std::string> theme;
  tsf::sim::LockPolicy policy = tsf::sim::LockPolicy::kGranted;
  std::string app = "notepad";
  std::optional<std::string> keys;
  std::optional<std::string> script;
  // The real pop-ups on the X display, reporting this DPI.
  std::optional<std::string> window_dpi;
};

core::Result<TypingOptions> typing_options(const std::vector<std::string>& args) {
  TypingOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // --window is the one option without a value, so it is taken before the value is fetched. The
    // others take the next argument whatever it looks like: in "--keys --window" the steps are the
    // text --window.
    if (arg == "--window") {
      // An earlier --dpi is kept: "--dpi 144 --window" and "--window --dpi 144" both give 144, and
      // --dpi alone turns the windows on too.
      if (!options.window_dpi) options.window_dpi = "96";
      continue;
    }
    if (i + 1 >= args.size()) return core::Error::invalid(arg + " needs a value");
    const std::string& value = args[++i];
    if (arg == "--folder") {
      options.folder = value;
    } else if (arg == "--style") {
      options.style = value;
    } else if (arg == "--theme") {
      options.theme = value;
    } else if (arg == "--app") {
      if (value.empty() || value.find('/') != std::string::npos) {
        return core::Error::invalid("an application name is a file name: " + value);
      }
      options.app = value;
    } else if (arg == "--dpi") {
      unsigned dpi = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), dpi);
      // The number has to fill the whole value: "96x" parses as 96 but end stops at the x, so it
      // is refused, as are 47 and 481.
      if (error != std::errc() || end != value.data() + value.size() || dpi < 48 || dpi > 480) {
        return core::Error::invalid("a DPI from 48 to 480: " + value);
      }
      // Written back from the number, so "0096" reaches the library as "96".
      options.window_dpi = std::to_string(dpi);
    } else if (arg == "--keys") {
      options.keys = value;
    } else if (arg == "--script") {
      options.script = value;
    } else if (arg == "--policy") {
      if (value == "granted") {
        options.policy = tsf::sim::LockPolicy::kGranted;
      } else if (value == "refuse-sync") {
        options.policy = tsf::sim::LockPolicy::kRefuseSync;
      } else if (value == "queued") {
        options.policy = tsf::sim::LockPolicy::kQueued;
      } else if (value == "refuse-all") {
        options.policy = tsf::sim::LockPolicy::kRefuseAll;
      } else {
        return core::Error::invalid("no such lock policy: " + value +
                                    " (granted, refuse-sync, queued, refuse-all)");
      }
    } else {
      return core::Error::invalid("unknown option " + arg);
    }
  }
  if (options.keys && options.script) return core::Error::invalid("give --keys or --script, not both");
  return options;
}

// Writes the style and theme asked for into settings.json of the user
// folder, keeping every other setting; a settings file that does not read
// is left alone.
core::Status write_settings_options(const TypingOptions& options) {
  // With neither option given the settings file is not read or written.
  if (!options.style && !options.theme) return {};
  const std::filesystem::path path = core::user_folder() / "settings.json";
  core::Settings settings = core::default_settings();
  auto text = core::read_text_file(path);
  if (text.ok()) {
    auto read = core::read_settings(*text);
    if (!read.ok()) {
      return core::Error::invalid(path.string() + " does not read (" + read.error().detail +
                                  "); it is left as it is and the style and theme are not set");
    }
    settings = std::move(read).value();
  } else if (text.error().code != core::ErrorCode::Missing) {
    return core::Error::io(core::describe_file_error(text.error()));
  }
  if (options.style) settings.candidate_style = *options.style;
  if (options.theme) settings.candidate_theme = *options.theme;
  return core::replace_file(path, core::write_settings(settings, core::json::Form::Pretty));
}

// Plays the steps, printing the whole state after the first and what
// changed after each of the others.
int play(tsf::sim::SimApp& app, const std::string& steps_text) {
  // The whole text is parsed before the first step is played, so a mistake in the last token
  // leaves the document untouched.
  auto steps = tsf::sim::parse_sim_steps(steps_text);
  if (!steps.ok()) return fail(steps.error().detail);
  // Lives across the loop, as it has to remember the last state to print what changed.
  StepReport report;
  for (const tsf::sim::SimStep& step : *steps) {
    const std::string token = std::holds_alternative<tsf::sim::SimKey>(step)
                                  ? std::get<tsf::sim::SimKey>(step).token
                                  : std::get<tsf::sim::SimAction>(step).token;
    const tsf::sim::SimApp::Outcome outcome = app.step(step);
    std::string answer;
    // A failed step is printed and the next one is still played; the exit code stays 0, since
    // fail() is reached for steps that do not parse and not for this.
    if (tsf::failed(outcome.hr)) {
      answer = "failed " + hresult_text(outcome.hr);
    } else if (std::holds_alternative<tsf::sim::SimKey>(step)) {
      answer = outcome.eaten ? "eaten" : "not eaten";
    }
    // A key with a note "x" prints "eaten, x"; an action, which has no eaten answer, prints its
    // note alone.
    if (!outcome.note.empty()) answer += (answer.empty() ? "" : ", ") + outcome.note;
    std::printf("%s%s%s\n", token.c_str(), answer.empty() ? "" : "  ", answer.c_str());
    for (const std::string& line : report.lines(app.state())) std::printf("  %s\n", line.c_str());
  }
  return 0;
}

// Steps of a script file: "#" starts a comment line.
core::Result<std::string> script_steps(const std::string& file) {
  auto text = core::read_text_file(file);
  if (!text.ok()) return core::Error::io(core::describe_file_error(text.error()));
  std::string steps;
  size_t pos = 0;
  while (pos < text->size()) {
    size_t end = text->find('\n', pos);
    // The last line may end without a line feed; pos then goes one past the size and the loop
    // ends.
    if (end == std::string::npos) end = text->size();
    const std::string line = text->substr(pos, end - pos);
    // A line counts as a comment when its first character after blanks is #. In "a # b" the #
    // stays in the steps, as the rest of a line is not looked at.
    if (line.find_first_not_of(" \t") != std::string::npos &&
        line[line.find_first_not_of(" \t")] != '#') {
      steps += line + "\n";
    }
    pos = end + 1;
  }
  return steps;
}

// The order matters: --folder sets APPDATA before the settings are written there, and the settings
// and the window variable are in place before the service is loaded. The application's name and
// lock policy are set before activation, so they hold from the moment the service starts.
int typing_command(const std::vector<std::string>& args) {
  auto options = typing_options(args);
  if (!options.ok()) return fail(options.error().detail + "\n" + kUsage);
  // Set means play the steps and leave, empty means type in the terminal; --keys with an empty
  // value still counts as set.
  std::optional<std::string> steps = options->keys;
  if (options->script) {
    auto read = script_steps(*options->script);
    if (!read.ok()) return fail(read.error().detail);
    steps = std::move(read).value();
  }
  if (options->folder) {
    const std::filesystem::path folder = std::filesystem::absolute(*options->folder);
    ::setenv("APPDATA", folder.c_str(), 1);
  }
  if (core::Status written = write_settings_options(*options); !written.ok()) {
    return fail(written.error().detail);
  }
  // The library reads this when it loads.
  if (options->window_dpi) ::setenv(tsf::kSimWindowVariable, options->window_dpi->c_str(), 1);
  auto service = load_service(false);
  if (!service.ok()) return fail(service.error().detail);
  tsf::sim::SimApp app(std::move(service).value());
  app.set_application(options->app);
  app.document().set_policy(options->policy);
  const HResult hr = app.activate();
  if (tsf::failed(hr)) return fail("ActivateEx failed with " + hresult_text(hr));

  int code = 0;
  if (steps) {
    code = play(app, *steps);
  } else {
    const std::string title = "Kiv Keyboard in " + options->app + " (user files in " +
                              core::user_folder().string() + ")";
    if (core::Status ran = run_interactive(app, title); !ran.ok()) {
      code = fail(ran.error().detail);
    }
  }
  // Deactivation follows a failed run as well, to pair with activate(). The run's own failure
  // keeps its exit code, and a failing Deactivate is then not reported on top of it.
  const HResult deactivated = app.deactivate();
  if (tsf::failed(deactivated) && code == 0) {
    return fail("Deactivate failed with " + hresult_text(deactivated));
  }
  return code;
}

int run(const std::vector<std::string>& args) {
  // Looked at before the options, as --help also starts with -- and typing_options would refuse
  // it.
  if (!args.empty() && (args[0] == "--help" || args[0] == "help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // No command word means typing: "kiv-sim --app x" goes to typing_command with the options
  // starting at args[0], where the commands below find their own name.
  if (args.empty() || args[0].starts_with("--")) return typing_command(args);
  if (args[0] == "register" || args[0] == "unregister") return register_command(args);
  if (args[0] == "keytest") return keytest_command(args);
  return fail("unknown command " + args[0] + "\n" + kUsage);
}

}  // namespace
}  // namespace kiv::sim

int main(int argc, char** argv) {
  const int code = kiv::sim::run(std::vector<std::string>(argv + 1, argv + argc));
  // The library's warm-up thread may still be building the engine: leave
  // without running the destructors of objects it may be using.
  std::fflush(stdout);
  std::fflush(stderr);
  // quick_exit runs no destructors of static objects and on Linux leaves C output buffers
  // unwritten, so the two flushes above must come first or printed lines could be lost in a pipe.
  std::quick_exit(code);
}
