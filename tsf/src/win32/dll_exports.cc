// The library's five COM entry points on Windows. DllMain only keeps the
// instance handle (nothing else may run under the loader's lock); the
// Module, the library's composition root, is made by the first entry point
// that needs it and never destroyed, because the library pins itself once
// its warm-up thread may run.
//
// The SDK declares DllGetClassObject with references, which C++ may assume
// are not null: it is defined here with pointers under another name and
// exported under its own by kiv_tsf.def.
#include <atomic>

#include "tsf/src/entry_points.h"
#include "tsf/src/win32/com_bridge.h"
#include "tsf/src/win32/platform_win32.h"

namespace {

std::atomic<HINSTANCE> library_instance{nullptr};

kiv::tsf::Module& library_module() {
  static kiv::tsf::Module* const module = [] {
    auto* made = new kiv::tsf::Module(kiv::tsf::win32::windows_platform(library_instance.load()));
    made->set_instance(library_instance.load());
    return made;
  }();
  return *module;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) library_instance.store(instance);
  return TRUE;
}

STDAPI DllCanUnloadNow() {
  return kiv::tsf::com_boundary([] { return kiv::tsf::dll_can_unload_now(library_module()); });
}

extern "C" HRESULT STDAPICALLTYPE KivTsfDllGetClassObject(const GUID* clsid, const GUID* iid,
                                                          void** out) {
  return kiv::tsf::com_boundary([&] {
    return kiv::tsf::dll_get_class_object(library_module(),
                                          reinterpret_cast<const kiv::tsf::Guid*>(clsid),
                                          reinterpret_cast<const kiv::tsf::Guid*>(iid), out);
  });
}

STDAPI DllRegisterServer() {
  return kiv::tsf::com_boundary([] {
    if (!kiv::tsf::win32::interface_ids_match())
      return static_cast<kiv::tsf::HResult>(E_UNEXPECTED);
    return kiv::tsf::dll_register_server(library_module());
  });
}

STDAPI DllUnregisterServer() {
  return kiv::tsf::com_boundary([] { return kiv::tsf::dll_unregister_server(library_module()); });
}
