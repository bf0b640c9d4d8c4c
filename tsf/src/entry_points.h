// The library's five entry points as the system calls them, over the
// Module: the class factory for the text service class, whether the
// library may unload, and registration. The exports of each platform
// (dll_exports.cc on Windows, posix_exports.cc on Linux) are one-line
// calls of these inside the COM boundary.
#pragma once

#include "tsf/src/com.h"
#include "tsf/src/com_object.h"
#include "tsf/src/interfaces.h"
#include "tsf/src/module.h"

namespace kiv::tsf {

// Process attach (reason 1) keeps the instance handle; nothing else is done
// inside the loader's lock.
inline constexpr uint32_t kProcessAttach = 1;
void dll_main(Module& module, void* instance, uint32_t reason);
// S_FALSE while a server lock or a live object remains.
HResult dll_can_unload_now(const Module& module);
HResult dll_get_class_object(Module& module, const Guid* clsid, const Guid* iid, void** out);
HResult dll_register_server(Module& module);
HResult dll_unregister_server(Module& module);

// IClassFactory for the text service; adds nothing to the live-object
// count.
class ClassFactory final : public ComObject<ComClassFactory> {
 public:
  static ClassFactory* create(Module& module);

  // Each call builds a fresh TextService with its own state; an outer
  // object is refused before anything is built.
  HResult KIV_COM_CALL CreateInstance(ComUnknown* outer, const Guid* iid, void** out) override;
  HResult KIV_COM_CALL LockServer(Bool lock) override;

 private:
  explicit ClassFactory(Module& module) : ComObject(module.marshaler()), module_(module) {}
  ~ClassFactory() override = default;
  void* own_table(const Guid& iid) override;

  Module& module_;
};

}  // namespace kiv::tsf
