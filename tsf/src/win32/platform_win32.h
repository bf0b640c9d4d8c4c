// The Windows seams of the text service, one maker per adapter file, and
// the Windows Platform that the exports build for the Module. Plain types
// only, so the exports need no more than this header.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "candidate/src/clipboard_history.h"
#include "tsf/src/app_identity.h"
#include "tsf/src/framework.h"
#include "tsf/src/key_mapping.h"
#include "tsf/src/module.h"
#include "tsf/src/popup_host.h"
#include "tsf/src/registration.h"
#include "tsf/src/send_key.h"

namespace kiv::tsf::win32 {

// class_registry_win32.cc: HKEY_CLASSES_ROOT.
std::unique_ptr<ClassRegistry> class_registry();
// keyboard_profiles_win32.cc: the framework's profile and category
// managers.
std::unique_ptr<KeyboardProfiles> keyboard_profiles();
// thread_manager_win32.cc: ITfThreadMgr and ITfContext in the service's
// terms (document_context_win32.cc makes the contexts).
std::unique_ptr<Framework> framework();
ComRef<DocumentContext> document_context(void* context);
// keyboard_state_win32.cc: the calling thread's keyboard.
std::unique_ptr<KeyboardState> keyboard_state();
// input_sender_win32.cc: SendInput, the foreground window, the executable.
std::unique_ptr<InputSender> input_sender();
std::unique_ptr<Desktop> desktop();
std::unique_ptr<ProcessInfo> process_info();
// system_win32.cc: thread timers, the start of another program, and the
// current user's registry.
std::unique_ptr<ThreadTimers> thread_timers();
std::unique_ptr<ProcessLauncher> process_launcher();
std::shared_ptr<const core::RegistryMirror> user_registry();
// popups_win32.cc: the candidate window and the extras panel of each UI
// thread as layered windows; `install_dir` holds the art folder.
std::unique_ptr<PopupHost> popup_host(void* instance, const std::optional<std::filesystem::path>& install_dir,
                                      std::shared_ptr<const core::RegistryMirror> registry,
                                      std::shared_ptr<candidate::ClipboardHistory> history);
// module_win32.cc: everything above with the library's own file, threads,
// clock and the built-in engine data.
Platform windows_platform(void* instance);

}  // namespace kiv::tsf::win32
