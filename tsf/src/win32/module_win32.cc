// The Windows platform of the library: the library's own file (its path
// and its pin), threads with the stack size asked for, the clock, the
// dictation client, and every adapter of this folder.
#include <chrono>

#include "core/src/platform/win32/clipboard_win32.h"
#include "tsf/src/typing_hooks.h"
#include "tsf/src/win32/com_bridge.h"
#include "candidate/src/win32/clipboard_history_winrt.h"
#include "tsf/src/win32/platform_win32.h"

namespace kiv::tsf::win32 {

namespace {

class Win32ModuleFile final : public ModuleFile {
 public:
  explicit Win32ModuleFile(HMODULE module) : module_(module) {}

  // Read whole, however long: a path cut to a fixed buffer would register
  // a library that cannot load.
  HResult path(std::filesystem::path* out) override {
    const std::optional<std::wstring> path = module_path(module_);
    if (!path) return HRESULT_FROM_WIN32(GetLastError());
    *out = std::filesystem::path(*path);
    return S_OK;
  }

  void pin() override {
    HMODULE pinned = nullptr;
    (void)GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                             reinterpret_cast<LPCWSTR>(&windows_platform), &pinned);
  }

 private:
  HMODULE module_;
};

class Win32ThreadStarter final : public ThreadStarter {
 public:
  bool start(std::function<void()> body, size_t stack_bytes) override {
    auto* owned = new std::function<void()>(std::move(body));
    HANDLE thread = CreateThread(nullptr, stack_bytes, &run, owned,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) {
      delete owned;
      return false;
    }
    CloseHandle(thread);
    return true;
  }

 private:
  static DWORD WINAPI run(void* argument) {
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(argument));
    try {
      (*body)();
    } catch (...) {
      // Nothing may leave a thread: the host application would end.
    }
    return 0;
  }
};


}  // namespace

Platform windows_platform(void* instance) {
  Platform platform;
  platform.marshaler = free_threaded_marshaler();
  platform.framework = framework();
  platform.classes = class_registry();
  platform.profiles = keyboard_profiles();
  platform.keyboard = keyboard_state();
  platform.input = input_sender();
  platform.process = process_info();
  platform.desktop = desktop();
  platform.threads = std::make_unique<Win32ThreadStarter>();
  auto file = std::make_unique<Win32ModuleFile>(static_cast<HMODULE>(instance));
  std::filesystem::path library;
  const std::optional<std::filesystem::path> install =
      succeeded(file->path(&library)) ? find_install_dir(library) : std::nullopt;
  platform.file = std::move(file);
  platform.hooks = std::make_unique<TypingHooks>();
  platform.timers = thread_timers();
  platform.launcher = process_launcher();
  platform.dictation = system_dictation_client();
  platform.registry = user_registry();
  // The clipboard for a sticker or GIF paste, tried once: the UI thread
  // does not wait for another program to let it go.
  platform.clipboard = core::windows_clipboard(core::OpenRetries{1});
  platform.clipboard_history =
      std::make_shared<candidate::ClipboardHistory>([] { return candidate::winrt_clipboard_history(); });
  platform.popups = popup_host(instance, install, platform.registry, platform.clipboard_history);
  platform.make_context = builtin_context;
  platform.clock = core::system_monotonic_clock();
  return platform;
}

}  // namespace kiv::tsf::win32
