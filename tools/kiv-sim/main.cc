// kiv-sim: the Linux host of the text service. It plays the parts the
// system plays on Windows: regsvr32 (register, unregister) and the text
// services framework (keytest), loading the library from the path the
// registration wrote and calling its entry points as the framework does.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/src/platform/user_folder.h"
#include "tools/kiv-sim/key_tokens.h"
#include "tools/kiv-sim/loaded_library.h"
#include "tsf/src/file_registration.h"
#include "tsf/src/interfaces.h"
#include "tsf/src/key_mapping.h"
#include "tsf/src/registration.h"
#include "tsf/src/sim_thread_manager.h"

namespace kiv::sim {
namespace {

using tsf::ComRef;
using tsf::HResult;

constexpr const char* kUsage =
    "usage: kiv-sim register [LIBRARY]\n"
    "       kiv-sim unregister [LIBRARY]\n"
    "       kiv-sim keytest KEY...\n"
    "\n"
    "register and unregister call the library's DllRegisterServer or\n"
    "DllUnregisterServer (the library built with kiv-sim unless one is named;\n"
    "unregister takes the registered one first). keytest loads the registered\n"
    "library, activates it as the framework does and prints whether the text\n"
    "service eats each key. Keys: plain characters, or {Mod+...+Name} with\n"
    "Shift, Ctrl, Alt, AltGr, Win, Caps, Num and a character or a key name\n"
    "(Space, Enter, Tab, Esc, F1, Num0, Delete, RAlt ...).\n"
    "The registry lives in files below $XDG_CONFIG_HOME/kiv/registry.\n";

int fail(const std::string& message) {
  std::fprintf(stderr, "kiv-sim: %s\n", message.c_str());
  return 1;
}

std::optional<tsf::RegistryRoots> roots() {
  return tsf::registry_roots(core::process_environment());
}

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

int keytest_command(const std::vector<std::string>& args) {
  std::string text;
  for (size_t i = 1; i < args.size(); ++i) text += args[i] + " ";
  auto keys = parse_sim_keys(text);
  if (!keys.ok()) return fail(keys.error().detail);
  if (keys->empty()) return fail(std::string("no keys\n") + kUsage);

  auto library = registered_service();
  if (!library.ok()) return fail(library.error().detail);
  auto entry = load_text_service(*library);
  if (!entry.ok()) return fail(entry.error().detail);
  std::printf("library %s\n", library->c_str());

  void* factory_out = nullptr;
  HResult hr =
      entry->get_class_object(&tsf::kTextServiceClsid, &tsf::kIidClassFactory, &factory_out);
  if (tsf::failed(hr)) return fail("DllGetClassObject failed with " + hresult_text(hr));
  auto factory =
      ComRef<tsf::ComClassFactory>::adopt(static_cast<tsf::ComClassFactory*>(factory_out));
  void* service_out = nullptr;
  hr = factory->CreateInstance(nullptr, &tsf::kIidTextInputProcessorEx, &service_out);
  if (tsf::failed(hr)) return fail("CreateInstance failed with " + hresult_text(hr));
  factory.reset();
  auto service = ComRef<tsf::ComTextInputProcessorEx>::adopt(
      static_cast<tsf::ComTextInputProcessorEx*>(service_out));
  auto manager = ComRef<tsf::SimThreadManager>::adopt(tsf::SimThreadManager::create());
  constexpr tsf::ClientId kClientId = 1;
  hr = service->ActivateEx(static_cast<tsf::ThreadManager*>(manager.get()), kClientId, 0);
  if (tsf::failed(hr)) return fail("ActivateEx failed with " + hresult_text(hr));

  std::printf("%-16s %-6s %-9s %-5s %s\n", "key", "vk", "code", "mods", "answer");
  for (const SimKey& key : *keys) {
    manager->set_keyboard(key.keyboard);
    bool eaten = false;
    hr = manager->test_key_down(key.vk, &eaten);
    char vk[8];
    char code[10];
    std::snprintf(vk, sizeof vk, "0x%02X", key.vk);
    std::snprintf(code, sizeof code, "0x%X", tsf::key_from_virtual_key(key.vk, key.keyboard));
    std::printf("%-16s %-6s %-9s %-5u %s\n", key.token.c_str(), vk, code,
                tsf::modifier_state(key.keyboard), answer_text(hr, eaten).c_str());
  }
  hr = service->Deactivate();
  if (tsf::failed(hr)) return fail("Deactivate failed with " + hresult_text(hr));
  return 0;
}

int run(const std::vector<std::string>& args) {
  if (args.empty() || args[0] == "--help" || args[0] == "help") {
    std::fputs(kUsage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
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
  std::quick_exit(code);
}
