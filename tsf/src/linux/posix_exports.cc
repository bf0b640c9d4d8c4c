// The library's five COM entry points on Linux, where the simulated
// framework (kiv-sim) finds them with dlsym, as the system finds them in
// the Windows library. The Module they share is the library's composition
// root: made on first use and never destroyed, because the library is
// pinned once its warm-up thread may run.
#include <cstdint>

#include "tsf/src/entry_points.h"
#include "tsf/src/linux/posix_platform.h"

namespace {

kiv::tsf::Module& library_module() {
  static kiv::tsf::Module* const module = new kiv::tsf::Module(
      kiv::tsf::posix_platform(reinterpret_cast<const void*>(&library_module)));
  return *module;
}

}  // namespace

#define KIV_COM_EXPORT extern "C" __attribute__((visibility("default")))

KIV_COM_EXPORT int32_t DllMain(void* instance, uint32_t reason, void*) {
  kiv::tsf::dll_main(library_module(), instance, reason);
  return 1;
}

KIV_COM_EXPORT kiv::tsf::HResult DllCanUnloadNow() {
  return kiv::tsf::com_boundary([] { return kiv::tsf::dll_can_unload_now(library_module()); });
}

KIV_COM_EXPORT kiv::tsf::HResult DllGetClassObject(const kiv::tsf::Guid* clsid,
                                                   const kiv::tsf::Guid* iid, void** out) {
  return kiv::tsf::com_boundary(
      [&] { return kiv::tsf::dll_get_class_object(library_module(), clsid, iid, out); });
}

KIV_COM_EXPORT kiv::tsf::HResult DllRegisterServer() {
  return kiv::tsf::com_boundary([] { return kiv::tsf::dll_register_server(library_module()); });
}

KIV_COM_EXPORT kiv::tsf::HResult DllUnregisterServer() {
  return kiv::tsf::com_boundary([] { return kiv::tsf::dll_unregister_server(library_module()); });
}
