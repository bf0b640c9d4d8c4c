// A text service library loaded the way the system loads an in-process COM
// server: opened by its path, its five entry points found by name, DllMain
// told of the process attach. The library is never unloaded again (a text
// service pins itself once its warm-up thread may run).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/src/base/result.h"
#include "tsf/src/com.h"

namespace kiv::sim {

struct ComEntryPoints {
  int32_t (*dll_main)(void* instance, uint32_t reason, void* reserved) = nullptr;
  tsf::HResult (*can_unload_now)() = nullptr;
  tsf::HResult (*get_class_object)(const tsf::Guid* clsid, const tsf::Guid* iid,
                                   void** out) = nullptr;
  tsf::HResult (*register_server)() = nullptr;
  tsf::HResult (*unregister_server)() = nullptr;
};

// Fails with the loader's reason, or the name of an entry point it lacks.
core::Result<ComEntryPoints> load_text_service(const std::filesystem::path& library);

// "0x80004005".
std::string hresult_text(tsf::HResult hr);

}  // namespace kiv::sim
