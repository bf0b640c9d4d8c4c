/*
 * Opens a text service library, looks up its entry points by name and calls DllMain before handing
 * the table out, so a caller can use the entries at once. A failure to open or a missing entry
 * point comes back as an error instead of a table.
 */
#include "tools/kiv-sim/loaded_library.h"

#include <dlfcn.h>

#include <cstdio>

namespace kiv::sim {

namespace {

template <class Function>
bool find(void* handle, const char* name, Function& out) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) return false;
  out = reinterpret_cast<Function>(symbol);
  return true;
}

}  // namespace

core::Result<ComEntryPoints> load_text_service(const std::filesystem::path& library) {
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    return core::Error::io("cannot load " + library.string() + ": " + (reason ? reason : "?"));
  }
  ComEntryPoints entry;
  // The list runs the five lookups before the loop starts; the loop then reports the first one
  // missing, in this order.
  for (const auto& [name, found] :
       {std::pair{"DllMain", find(handle, "DllMain", entry.dll_main)},
        std::pair{"DllCanUnloadNow", find(handle, "DllCanUnloadNow", entry.can_unload_now)},
        std::pair{"DllGetClassObject", find(handle, "DllGetClassObject", entry.get_class_object)},
        std::pair{"DllRegisterServer", find(handle, "DllRegisterServer", entry.register_server)},
        std::pair{"DllUnregisterServer",
                  find(handle, "DllUnregisterServer", entry.unregister_server)}}) {
    if (!found) {
      return core::Error::invalid(library.string() + " is no text service: it has no " + name);
    }
  }
  constexpr uint32_t kProcessAttach = 1;
  entry.dll_main(handle, kProcessAttach, nullptr);
  return entry;
}

std::string hresult_text(tsf::HResult hr) {
  // "0x", eight digits and the closing zero make 11.
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

}  // namespace kiv::sim
