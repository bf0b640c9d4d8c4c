// The Linux platform of the library: the file-backed registry roots for
// registration, the simulated host (through HostLink) for the keyboard,
// re-sent keys, the foreground window and the executable, POSIX threads and
// the dynamic loader for the library's own file and its pin, the built-in
// engine data for the Context. Built once by the library's exports.
#pragma once

#include <functional>
#include <memory>

#include "tsf/src/module.h"

namespace kiv::tsf {

// Detached POSIX threads with the stack size asked for; the body's
// failures end at the thread's edge.
std::unique_ptr<ThreadStarter> posix_thread_starter();

// The library that holds `address`, found through the dynamic loader.
std::unique_ptr<ModuleFile> posix_module_file(const void* address);

// /proc/self/exe.
std::optional<std::string> own_executable_path();

Platform posix_platform(const void* address_in_library);

}  // namespace kiv::tsf
