// The tray updater on Windows: the hidden window of the class "KivUpdater"
// with its notification-area icon (id 1, callback WM_APP+1), its timers,
// popup menu and message boxes. The window procedure only translates
// messages for TrayUpdater::handle; the few answers Windows expects of the
// procedure itself (WM_QUERYENDSESSION) are given here. Main thread only,
// except post(), which PostMessageW makes safe from any thread.
#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <memory>

#include "app/src/modes/tray_host.h"
#include "core/src/base/win32/wide.h"
#include "app/src/system/system_seams.h"
#include "app/src/update/win32/notify_icon_tray.h"

namespace kiv::app {

namespace {

constexpr UINT kIconCallback = WM_APP + 1;
constexpr UINT kUpdateChecked = WM_APP + 2;
constexpr UINT kAnnouncementPolled = WM_APP + 3;
// Any other message posted through post(): the kind in wParam, the value
// in lParam. Nothing posts one today; it keeps post() total.
constexpr UINT kOtherPosted = WM_APP + 4;
constexpr wchar_t kClassName[] = L"KivUpdater";

// Needs create() first; only show_box() also works without a window. Messages reach the handler
// just while run() is looping: create() ties the window to this object, run() installs the
// handler, and quit() ends the loop.
class TrayWindow final : public PlatformTray {
 public:
  bool create() override {
    HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &TrayWindow::window_proc;
    window_class.hInstance = module;
    window_class.lpszClassName = kClassName;
    (void)RegisterClassW(&window_class);
    // A top-level window that is never shown, not a message-only one, because the TaskbarCreated
    // broadcast and the session-end messages reach only top-level windows.
    window_ = CreateWindowExW(0, kClassName, L"Kiv Keyboard updates", 0, 0, 0, 0, 0, nullptr, nullptr, module,
                              nullptr);
    if (window_ == nullptr) return false;
    // Messages sent while CreateWindowExW runs come before this line and find no object, so
    // window_proc has to cope with a null pointer.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    const std::wstring program = current_exe_path().wstring();
    HICON small = nullptr;
    const UINT extracted = ExtractIconExW(program.c_str(), 0, nullptr, &small, 1);
    // Zero means that no icon was extracted, UINT_MAX that the file could not be read; both leave
    // the icon null.
    small_icon_ = extracted == 0 || extracted == UINT_MAX ? nullptr : small;
    taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
    return true;
  }

  bool modify(const TrayChange& change) override { return NotifyIconTray(window_).modify(change); }

  void add_icon(const std::u16string& tip) override {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window_;
    data.uID = 1;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kIconCallback;
    data.hIcon = small_icon_;
    // Leaves one unit for the terminator, which data{} has already zeroed: with a szTip of 128
    // units, a tip of 200 is cut to 127.
    const size_t units = std::min(tip.size(), std::size(data.szTip) - 1);
    std::memcpy(data.szTip, tip.data(), units * sizeof(wchar_t));
    (void)Shell_NotifyIconW(NIM_ADD, &data);
    // Has to follow NIM_ADD, since it applies to an existing icon. Version 4 puts the event in the
    // low word of lParam, where on_message reads it.
    data.uVersion = NOTIFYICON_VERSION_4;
    (void)Shell_NotifyIconW(NIM_SETVERSION, &data);
  }

  void remove_icon() override {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window_;
    data.uID = 1;
    (void)Shell_NotifyIconW(NIM_DELETE, &data);
  }

  // Blocks until the menu closes, but the menu's own message loop still dispatches timers and
  // posts, so the handler can be entered again meanwhile. Item ids must not be 0, which
  // TrackPopupMenu returns for no choice.
  std::optional<int> show_menu(const std::vector<MenuItem>& items) override {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return std::nullopt;
    for (const MenuItem& item : items) {
      if (item.separator) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        continue;
      }
      const std::wstring text = core::wide(item.text);
      AppendMenuW(menu, MF_STRING | (item.enabled ? 0 : MF_GRAYED), static_cast<UINT_PTR>(item.id), text.c_str());
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    // Without the foreground, the menu would stay open when the user clicks elsewhere.
    SetForegroundWindow(window_);
    // TPM_RETURNCMD hands the chosen id back here instead of posting WM_COMMAND, which on_message
    // does not handle.
    const BOOL command = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, cursor.x,
                                        cursor.y, 0, window_, nullptr);
    DestroyMenu(menu);
    if (command == 0) return std::nullopt;
    return static_cast<int>(command);
  }

  BoxAnswer show_box(const BoxRequest& box) override {
    UINT flags = box.buttons == BoxButtons::kYesNo ? MB_YESNO : MB_OK;
    flags |= box.icon == BoxIcon::kError ? MB_ICONERROR : MB_ICONINFORMATION;
    if (box.topmost) flags |= MB_SETFOREGROUND | MB_TOPMOST;
    const std::wstring text = core::wide(box.text);
    const std::wstring caption = core::wide(box.caption);
    // Before create() there is no window: the restart prompt has no owner.
    switch (MessageBoxW(window_, text.c_str(), caption.c_str(), flags)) {
      case IDYES: return BoxAnswer::kYes;
      case IDNO: return BoxAnswer::kNo;
      case IDOK: return BoxAnswer::kOk;
      // Also covers the zero that MessageBoxW returns when it cannot show the box.
      default: return BoxAnswer::kDismissed;
    }
  }

  void post(TrayMessage message) override {
    switch (message.kind) {
      case TrayMessage::Kind::kUpdateChecked:
        PostMessageW(window_, kUpdateChecked, message.value, 0);
        return;
      case TrayMessage::Kind::kAnnouncementPolled: PostMessageW(window_, kAnnouncementPolled, 0, 0); return;
      default:
        PostMessageW(window_, kOtherPosted, static_cast<WPARAM>(message.kind), static_cast<LPARAM>(message.value));
        return;
    }
  }

  void set_timer(int id, std::chrono::milliseconds period) override {
    // Setting an id that is already running replaces that timer. With no callback given, ticks
    // arrive as WM_TIMER in on_message.
    SetTimer(window_, static_cast<UINT_PTR>(id), static_cast<UINT>(period.count()), nullptr);
  }

  void quit() override { PostQuitMessage(0); }

  void run(const std::function<void(const TrayMessage&)>& handle) override {
    handle_ = handle;
    MSG message{};
    // GetMessageW gives 0 for the WM_QUIT from quit() and -1 for an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // From here on window_proc gives messages default handling again.
    handle_ = nullptr;
  }

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<TrayWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || !self->handle_) {
      if (message == WM_QUERYENDSESSION) return TRUE;
      return DefWindowProcW(window, message, wparam, lparam);
    }
    return self->on_message(window, message, wparam, lparam);
  }

  LRESULT on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    using Kind = TrayMessage::Kind;
    switch (message) {
      case WM_DESTROY:
      // Returning 0 without calling DefWindowProcW keeps WM_CLOSE from destroying the window; what
      // follows is up to the handler.
      case WM_CLOSE: handle_({Kind::kClose, 0}); return 0;
      case WM_QUERYENDSESSION: return TRUE;
      // wParam is zero when the shutdown was called off after the query, so a value of 1 means
      // that the session really ends.
      case WM_ENDSESSION: handle_({Kind::kEndSession, wparam != 0 ? 1u : 0u}); return 0;
      case WM_TIMER:
        // Only the two known timers reach the handler; another id goes to the default procedure.
        if (wparam != static_cast<WPARAM>(kUpdateTimer) && wparam != static_cast<WPARAM>(kAnnouncementTimer)) break;
        handle_({Kind::kTimer, static_cast<uint32_t>(wparam)});
        return 0;
      case kIconCallback: handle_({Kind::kIcon, LOWORD(lparam)}); return 0;
      case kUpdateChecked: handle_({Kind::kUpdateChecked, static_cast<uint32_t>(wparam)}); return 0;
      case kAnnouncementPolled: handle_({Kind::kAnnouncementPolled, 0}); return 0;
      case kOtherPosted: handle_({static_cast<Kind>(wparam), static_cast<uint32_t>(lparam)}); return 0;
      default:
        // The id is registered at run time, so it cannot be a case label. The zero test matters
        // because a failed registration would otherwise match message 0, WM_NULL.
        if (taskbar_created_ != 0 && message == taskbar_created_) {
          handle_({Kind::kShellRestarted, 0});
          return 0;
        }
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  HWND window_ = nullptr;
  HICON small_icon_ = nullptr;
  UINT taskbar_created_ = 0;
  std::function<void(const TrayMessage&)> handle_;
};

}  // namespace

std::unique_ptr<PlatformTray> platform_tray(const core::MonotonicClock&) { return std::make_unique<TrayWindow>(); }

}  // namespace kiv::app
