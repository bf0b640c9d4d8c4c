/*
 * Assembles the Platform the library runs on under Linux, and supplies its thread starter and its
 * access to the library's own file. posix_platform builds the parts in an order that matters: the
 * clipboard history comes before link_platform, which hands it to the pop-ups, and the module file
 * comes before the window branch, which asks it for the library's path. That branch then replaces
 * the linked pop-ups. One host link and one clipboard history are shared by the parts that need
 * them.
 */
#include "tsf/src/linux/posix_platform.h"

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "candidate/src/clipboard_history_file.h"
#include "core/src/platform/file_registry.h"
#include "core/src/platform/user_folder.h"
#include "tsf/src/linux/file_registration.h"
#include "tsf/src/linux/sim_host.h"
#include "tsf/src/linux/sim_window_popups.h"
#include "tsf/src/module.h"
#include "tsf/src/typing_hooks.h"

namespace kiv::tsf {

namespace {

class PosixThreadStarter final : public ThreadStarter {
 public:
  bool start(std::function<void()> body, size_t stack_bytes) override {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setstacksize(&attributes, stack_bytes);
    // Nobody joins the thread, so it must be detached for its resources to be freed when it ends.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // Moved to the heap because the thread may still run after start has returned. Once
    // pthread_create succeeds, run owns it.
    auto* owned = new std::function<void()>(std::move(body));
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, &run, owned);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
      // The thread never began, so run will not free the body and it has to happen here.
      delete owned;
      return false;
    }
    return true;
  }

 private:
  static void* run(void* argument) {
    // Takes ownership first, so the body is freed whether it returns or throws.
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(argument));
    try {
      (*body)();
    } catch (...) {
      // Nothing may leave a thread: the host would end.
    }
    return nullptr;
  }
};

class PosixModuleFile final : public ModuleFile {
 public:
  // The address must lie inside the library itself: dladdr finds the file from it, and an address
  // elsewhere would name another module.
  explicit PosixModuleFile(const void* address) : address_(address) {}

  HResult path(std::filesystem::path* out) override {
    Dl_info info{};
    // dladdr returns 0 for failure, the reverse of many C calls.
    if (dladdr(address_, &info) == 0 || info.dli_fname == nullptr) return kEFail;
    // Given no buffer, realpath allocates the result with malloc, hence the free below. It also
    // resolves links, so the path is that of the real file.
    char* resolved = realpath(info.dli_fname, nullptr);
    if (resolved == nullptr) return hresult_from_win32(2);
    *out = resolved;
    std::free(resolved);
    return kSOk;
  }

  void pin() override {
    // RTLD_NOLOAD below only finds a library that is already loaded, so pinning never brings in a
    // second copy.
    std::filesystem::path library;
    if (failed(path(&library))) return;
    // A second, never-closed handle that marks the library as not to be
    // unloaded.
    (void)dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }

 private:
  const void* address_;
};

}  // namespace

std::unique_ptr<ThreadStarter> posix_thread_starter() {
  return std::make_unique<PosixThreadStarter>();
}

std::unique_ptr<ModuleFile> posix_module_file(const void* address) {
  return std::make_unique<PosixModuleFile>(address);
}

std::optional<std::string> own_executable_path() {
  std::string buffer(PATH_MAX, '\0');
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink adds no closing zero and cuts a long path without an error. A result that fills the
  // whole buffer may have been cut, so it is refused.
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return std::nullopt;
  buffer.resize(static_cast<size_t>(length));
  return buffer;
}

Platform posix_platform(const void* address_in_library) {
  const std::optional<RegistryRoots> roots = registry_roots(core::process_environment());
  auto link = std::make_shared<HostLink>(own_executable_path);
  Platform platform;
  platform.marshaler = std::make_unique<NoApartmentMarshaler>();
  // The history kiv-sim's application keeps in the user folder.
  platform.clipboard_history = std::make_shared<candidate::ClipboardHistory>(
      [] { return candidate::file_clipboard_history(core::user_folder()); });
  link_platform(platform, link);
  // Without roots the registries are still created, and their calls answer path not found.
  platform.classes = file_class_registry(roots ? std::optional(roots->classes) : std::nullopt);
  platform.profiles = file_keyboard_profiles(roots ? std::optional(roots->machine) : std::nullopt);
  platform.threads = posix_thread_starter();
  platform.file = posix_module_file(address_in_library);
  platform.hooks = std::make_unique<TypingHooks>();
  platform.dictation = system_dictation_client();
  platform.registry = std::make_shared<core::FileRegistryMirror>(
      core::default_registry_root(core::process_environment()));
  if (const char* window = std::getenv(kSimWindowVariable)) {
    // kiv-sim --window: the real windows on its X display.
    const unsigned long dpi = std::strtoul(window, nullptr, 10);
    // An unknown library path or install folder is no obstacle; the windows then get an empty
    // path.
    std::filesystem::path library;
    std::optional<std::filesystem::path> install;
    if (succeeded(platform.file->path(&library))) install = find_install_dir(library);
    // A value that is no number reads as 0, and anything outside 48 to 480 becomes 96: "120" stays
    // 120, while "1" gives 96.
    platform.popups = sim_window_popups(link, dpi >= 48 && dpi <= 480 ? std::uint32_t(dpi) : 96,
                                        install.value_or(std::filesystem::path()), platform.registry,
                                        platform.clipboard_history);
  }
  platform.make_context = builtin_context;
  platform.clock = core::system_monotonic_clock();
  return platform;
}

}  // namespace kiv::tsf
