// The desktop on Windows (system_desktop.h). Each dialog runs on a thread
// of its own in a single-threaded COM apartment and blocks its caller until
// the person answers; it is owned by the window in front (the browser
// window the person just clicked), so that it shows over it. Stateless.
#include "sdk/win32/windows_prelude.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shobjidl.h>
// windows.h names MessageBoxW so too; here MessageBox is the page's box.
#undef MessageBox

#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "app/src/shell/desktop.h"
#include "app/src/window/system_desktop.h"
#include "core/src/base/win32/wide.h"

namespace kiv::app {

namespace {

// Runs `work` on a thread of its own in a single-threaded apartment, as
// the dialogs want, and gives its result.
template <class Work>
auto in_apartment(const Work& work) -> decltype(work()) {
  // Filled on the other thread; an optional spares the result type a default constructor.
  std::optional<decltype(work())> result;
  // Everything is captured by reference. That holds because the join keeps this frame alive until
  // the thread has ended.
  std::thread([&] {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // COM objects held in the locals of `work` are released as it returns, which has to come
    // before CoUninitialize closes the apartment.
    result.emplace(work());
    // Only a successful CoInitializeEx is paired with CoUninitialize; S_FALSE counts as a success
    // too.
    if (SUCCEEDED(com)) CoUninitialize();
  }).join();
  return std::move(*result);
}

// The window the person is looking at: the browser window whose page asked.
HWND owner_window() { return GetForegroundWindow(); }

// Lets a unique_ptr give back the one reference that a COM call handed out. Nothing here calls
// AddRef, so a pointer must be wrapped once only.
template <class T>
struct Released {
  void operator()(T* object) const { object->Release(); }
};
template <class T>
using ComPtr = std::unique_ptr<T, Released<T>>;

using TaskDialogIndirectCall = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The task dialog of comctl32 6 (the program's manifest asks for it); none
// with an older library, which has only message boxes.
TaskDialogIndirectCall task_dialog() {
  // Looked up on the first call and kept. The library is not freed, since the kept pointer leads
  // into it.
  static const TaskDialogIndirectCall call = [] {
    HMODULE library = LoadLibraryW(L"comctl32.dll");
    return library == nullptr
               ? nullptr
               : reinterpret_cast<TaskDialogIndirectCall>(
                     reinterpret_cast<void*>(GetProcAddress(library, "TaskDialogIndirect")));
  }();
  return call;
}

// True only when the person pressed OK. Tries the task dialog first, which can carry the page's
// own button labels, and falls back to the plain message box.
bool show_message(const MessageBox& box) {
  // Named locals, because the buttons and the config below hold bare pointers into these strings
  // while the dialog is up.
  const std::wstring title = core::wide(box.title), text = core::wide(box.message);
  const std::wstring ok = core::wide(box.ok_label), cancel = core::wide(box.cancel_label.value_or(""));
  const HWND owner = owner_window();
  if (const TaskDialogIndirectCall call = task_dialog()) {
    std::vector<TASKDIALOG_BUTTON> buttons{{IDOK, ok.c_str()}};
    if (box.cancel_label) buttons.push_back({IDCANCEL, cancel.c_str()});
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    // Cancellation lets Esc and the close box end the dialog even when OK is its only button;
    // `pressed` is then IDCANCEL and the answer false.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = title.c_str();
    config.pszContent = text.c_str();
    config.pszMainIcon = box.kind == "error"     ? TD_ERROR_ICON
                         : box.kind == "warning" ? TD_WARNING_ICON
                                                 : TD_INFORMATION_ICON;
    config.pButtons = buttons.data();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.nDefaultButton = IDOK;
    int pressed = 0;
    // If the call fails, the message box below asks instead.
    if (SUCCEEDED(call(&config, &pressed, nullptr, nullptr))) return pressed == IDOK;
  }
  // The labels are the system's here: OK, and Cancel for a second button.
  UINT style = box.cancel_label ? MB_OKCANCEL : MB_OK;
  style |= box.kind == "error" ? MB_ICONERROR : box.kind == "warning" ? MB_ICONWARNING : MB_ICONINFORMATION;
  return MessageBoxW(owner, text.c_str(), title.c_str(), style) == IDOK;
}

// Has to run inside in_apartment, as it creates COM objects. A path means a choice, an empty
// optional means the person cancelled, and an error means the dialog itself failed.
core::Result<std::optional<std::string>> show_file_dialog(const FileDialog& request, bool save) {
  IFileDialog* raw = nullptr;
  HRESULT hr = CoCreateInstance(save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileDialog, reinterpret_cast<void**>(&raw));
  if (FAILED(hr) || raw == nullptr) return core::Error::io("The file dialog couldn't be opened.");
  const ComPtr<IFileDialog> dialog(raw);

  FILEOPENDIALOGOPTIONS options = 0;
  // The dialog's default options are read first, so that the new flags add to them and don't
  // replace them.
  dialog->GetOptions(&options);
  options |= FOS_FORCEFILESYSTEM | (save ? FOS_OVERWRITEPROMPT : FOS_FILEMUSTEXIST);
  dialog->SetOptions(options);
  if (request.title) dialog->SetTitle(core::wide(*request.title).c_str());

  std::vector<std::wstring> names, patterns;
  for (const FileFilter& filter : request.filters) {
    std::wstring pattern;
    for (const std::string& extension : filter.extensions) {
      if (!pattern.empty()) pattern += L';';
      // Extensions come without a dot: "json" and "txt" give "*.json;*.txt". A filter with no
      // extensions gets "*.*" below.
      pattern += L"*." + core::wide(extension);
    }
    names.push_back(core::wide(filter.name));
    patterns.push_back(pattern.empty() ? L"*.*" : pattern);
  }
  // The specs point into `names` and `patterns`, so they are built only once both vectors have
  // stopped growing; a later push_back could move the strings.
  std::vector<COMDLG_FILTERSPEC> specs;
  for (size_t i = 0; i < names.size(); ++i) specs.push_back({names[i].c_str(), patterns[i].c_str()});
  if (!specs.empty()) {
    dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
    // File types are counted from 1, so this picks the first filter.
    dialog->SetFileTypeIndex(1);
    if (save && !request.filters.front().extensions.empty()) {
      // Added by the dialog when the person types a name without an extension.
      dialog->SetDefaultExtension(core::wide(request.filters.front().extensions.front()).c_str());
    }
  }

  if (request.default_path) {
    // A folder opens there; a file's folder opens with its name filled in.
    const std::filesystem::path path(core::wide(*request.default_path));
    const DWORD kind = GetFileAttributesW(path.c_str());
    // A path that doesn't exist counts as a file. For a new "C:\work\a.txt" the dialog opens in
    // "C:\work" with "a.txt" filled in; a bare "a.txt" has no parent, so only the name is set.
    const bool folder = kind != INVALID_FILE_ATTRIBUTES && (kind & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const std::filesystem::path start = folder ? path : path.parent_path();
    IShellItem* item = nullptr;
    if (!start.empty() &&
        SUCCEEDED(SHCreateItemFromParsingName(start.c_str(), nullptr, IID_IShellItem, reinterpret_cast<void**>(&item)))) {
      dialog->SetFolder(item);
      item->Release();
    }
    if (!folder && path.has_filename()) dialog->SetFileName(path.filename().c_str());
  }

  // Blocks here, running the dialog's own message loop, until the person answers.
  hr = dialog->Show(owner_window());
  if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::optional<std::string>();
  if (FAILED(hr)) return core::Error::io("The file dialog failed.");
  IShellItem* chosen = nullptr;
  // A dialog that closed without giving an item is treated like a cancelled one.
  if (FAILED(dialog->GetResult(&chosen)) || chosen == nullptr) return std::optional<std::string>();
  const ComPtr<IShellItem> result(chosen);
  PWSTR name = nullptr;
  if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &name)) || name == nullptr) {
    return core::Error::io("The file dialog chose something that is not a file.");
  }
  std::string path = core::from_wide(name);
  // The name was allocated by COM and is freed with COM's allocator, after it has been copied to
  // UTF-8.
  CoTaskMemFree(name);
  return std::optional<std::string>(std::move(path));
}

// The notification's icon: shown with its balloon, removed once the balloon
// has gone (or after half a minute), on a thread of its own that pumps the
// icon window's messages.
constexpr UINT kIconMessage = WM_APP + 1;
// The timer's id, which WM_TIMER brings back in wparam.
constexpr UINT_PTR kGiveUp = 1;
constexpr wchar_t kIconClass[] = L"KivNotificationIcon";

// Both ways out, the balloon's end and the timer, go through DestroyWindow. WM_DESTROY then
// removes the icon and posts the quit message that ends the loop in show_balloon, and with it the
// thread.
LRESULT CALLBACK icon_window(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kIconMessage:
      // Under NOTIFYICON_VERSION_4 the event is in the low word of lparam, and the icon's id in
      // the high word.
      switch (LOWORD(lparam)) {
        case NIN_BALLOONTIMEOUT:
        case NIN_BALLOONHIDE:
        case NIN_BALLOONUSERCLICK: DestroyWindow(window); return 0;
        default: return 0;
      }
    case WM_TIMER:
      if (wparam == kGiveUp) DestroyWindow(window);
      return 0;
    case WM_DESTROY: {
      // The shell knows an icon by its window and id together, so this pair must match the one it
      // was added with.
      NOTIFYICONDATAW data{};
      data.cbSize = sizeof data;
      data.hWnd = window;
      data.uID = 1;
      Shell_NotifyIconW(NIM_DELETE, &data);
      PostQuitMessage(0);
      return 0;
    }
    default: return DefWindowProcW(window, message, wparam, lparam);
  }
}

// Copies text into one of the fixed fields of NOTIFYICONDATAW, cut to fit and always ended with a
// null. In a field of 64 units, a text of 100 keeps its first 63.
template <size_t N>
void fill(wchar_t (&field)[N], std::string_view text) {
  const std::wstring wide = core::wide(text);
  const size_t units = std::min(wide.size(), N - 1);
  std::copy_n(wide.begin(), units, field);
  field[units] = L'\0';
}

// The body of the notification's thread. It owns copies of the texts, and each path sets `shown`
// exactly once, because notify waits on it.
void show_balloon(std::string title, std::string body, std::promise<bool> shown) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // A class name can be registered only once in a process, so later notifications reuse the first
  // registration.
  static const ATOM registered = [instance] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &icon_window;
    wc.hInstance = instance;
    wc.lpszClassName = kIconClass;
    return RegisterClassExW(&wc);
  }();
  HWND window = registered == 0 ? nullptr
                                : CreateWindowExW(0, kIconClass, L"Kiv", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                                  instance, nullptr);
  if (window == nullptr) {
    shown.set_value(false);
    return;
  }
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = 1;
  data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE | NIF_INFO;
  data.uCallbackMessage = kIconMessage;
  data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  fill(data.szTip, "Kiv");
  fill(data.szInfoTitle, title);
  fill(data.szInfo, body);
  data.dwInfoFlags = NIIF_INFO;
  if (!Shell_NotifyIconW(NIM_ADD, &data)) {
    DestroyWindow(window);
    shown.set_value(false);
    return;
  }
  // The version can be set only on an icon that exists, so this follows NIM_ADD; icon_window reads
  // its messages in this version's layout.
  data.uVersion = NOTIFYICON_VERSION_4;
  Shell_NotifyIconW(NIM_SETVERSION, &data);
  // Answers as soon as the icon is in place, so that notify doesn't wait for the balloon to go.
  shown.set_value(true);
  // Ends the thread after 30 seconds if no balloon event arrives. The window's messages come to
  // the thread that made it, so the loop has to run here.
  SetTimer(window, kGiveUp, 30000, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
}

class WindowsDialogs final : public Dialogs {
 public:
  core::Result<bool> message(const MessageBox& box) override;
  core::Result<std::optional<std::string>> save_file(const FileDialog& dialog) override;
  core::Result<std::optional<std::string>> open_file(const FileDialog& dialog) override;
};

class WindowsNotifier final : public Notifier {
 public:
  // Balloons need no permission of their own; the person turns them off in
  // the system's settings.
  bool permission_granted() override { return true; }
  bool request_permission() override { return true; }
  core::Status notify(std::string_view title, std::string_view body) override;
};

class WindowsOpener final : public Opener {
 public:
  core::Status open(std::string_view address) override { return open_with_default_handler(address); }
};

// The lambdas here and below may capture the request by reference, as in_apartment returns only
// after its thread has ended.
core::Result<bool> WindowsDialogs::message(const MessageBox& box) {
  return in_apartment([&box] { return show_message(box); });
}

core::Result<std::optional<std::string>> WindowsDialogs::save_file(const FileDialog& dialog) {
  return in_apartment([&dialog] { return show_file_dialog(dialog, true); });
}

core::Result<std::optional<std::string>> WindowsDialogs::open_file(const FileDialog& dialog) {
  return in_apartment([&dialog] { return show_file_dialog(dialog, false); });
}

// Waits until the shell has taken or refused the icon, then leaves the thread to look after it
// alone.
core::Status WindowsNotifier::notify(std::string_view title, std::string_view body) {
  std::promise<bool> shown;
  std::future<bool> answer = shown.get_future();
  // The thread outlives this call, so the views are copied into strings. The future was taken
  // above because the promise is moved away here.
  std::thread(&show_balloon, std::string(title), std::string(body), std::move(shown)).detach();
  if (!answer.get()) return core::Error::io("The notification couldn't be shown.");
  return {};
}

}  // namespace

// The three objects are statics, so the pointers handed out stay valid after the return, and each
// call gives the same ones.
ShellDesktop system_desktop() {
  static WindowsDialogs dialogs;
  static WindowsNotifier notifier;
  static WindowsOpener opener;
  return {&dialogs, &notifier, &opener};
}

}  // namespace kiv::app
