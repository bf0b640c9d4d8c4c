/*
 * Carries the system's calls to the Module and its platform. A class request makes a ClassFactory,
 * whose CreateInstance makes a TextService. Both objects start with one reference, hand out a
 * second through QueryInterface and then drop the first, so the caller ends up as sole owner.
 */
#include "tsf/src/entry_points.h"

#include "tsf/src/registration.h"
#include "tsf/src/text_service.h"

namespace kiv::tsf {

void dll_main(Module& module, void* instance, uint32_t reason) {
  if (reason == kProcessAttach) module.set_instance(instance);
}

HResult dll_can_unload_now(const Module& module) { return module.can_unload() ? kSOk : kSFalse; }

HResult dll_get_class_object(Module& module, const Guid* clsid, const Guid* iid, void** out) {
  if (clsid == nullptr || iid == nullptr || out == nullptr) return kEPointer;
  *out = nullptr;
  if (*clsid != kTextServiceClsid) return kClassEClassNotAvailable;
  ClassFactory* factory = ClassFactory::create(module);
  const HResult hr = factory->QueryInterface(iid, out);
  // After a failed query this drops the last reference, and the factory goes.
  factory->Release();
  return hr;
}

HResult dll_register_server(Module& module) {
  const Platform& platform = module.platform();
  std::filesystem::path library;
  // Registration needs the library's own path, so a failure here returns before anything is
  // registered.
  const HResult hr = platform.file->path(&library);
  if (failed(hr)) return hr;
  return register_server(*platform.classes, *platform.profiles, library);
}

HResult dll_unregister_server(Module& module) {
  const Platform& platform = module.platform();
  return unregister_server(*platform.classes, *platform.profiles);
}

ClassFactory* ClassFactory::create(Module& module) { return new ClassFactory(module); }

void* ClassFactory::own_table(const Guid& iid) {
  // The cast matters: callers turn the void pointer straight back into a ComClassFactory.
  return iid == kIidClassFactory ? static_cast<ComClassFactory*>(this) : nullptr;
}

HResult ClassFactory::CreateInstance(ComUnknown* outer, const Guid* iid, void** out) {
  return com_boundary([&] {
    if (iid == nullptr || out == nullptr) return kEPointer;
    *out = nullptr;
    if (outer != nullptr) return kClassENoAggregation;
    TextService* service = TextService::create(module_);
    const HResult hr = service->QueryInterface(iid, out);
    service->Release();
    return hr;
  });
}

HResult ClassFactory::LockServer(Bool lock) {
  // Any nonzero value adds a lock; zero takes one away.
  module_.lock_server(lock != 0);
  return kSOk;
}

}  // namespace kiv::tsf
