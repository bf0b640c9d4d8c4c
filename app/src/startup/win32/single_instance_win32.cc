// Windows: a named mutex says that a window runs; a hidden message-only
// window, found by its class and title, takes the hand-over as WM_COPYDATA
// (the command line as UTF-8 JSON). The names are the identifier with a
// suffix of their own.
#include <windows.h>

#include <future>
#include <thread>

#include "core/src/base/win32/wide.h"
#include "app/src/startup/single_instance.h"

namespace kiv::app {

namespace {

// Marks our WM_COPYDATA among anybody else's: "KIV1".
constexpr ULONG_PTR kHandOverTag = 0x4B495631;

struct WindowNames {
  std::wstring mutex;
  std::wstring window_class;
  std::wstring title;
};

// "com.quorlen.kiv" gives "com.quorlen.kiv-sim" for the mutex, and the same with "-sic" and "-siw"
// for class and title; a later start must derive the same three to find the running window.
WindowNames names_for(const std::string& identifier) {
  const std::wstring id = core::wide(identifier);
  return {id + L"-sim", id + L"-sic", id + L"-siw"};
}

// Owns the mutex handle and a thread that both creates the window and pumps its messages, because
// Windows delivers a window's messages to the thread that created it.
class MessageWindowHolder final : public InstanceHolder {
 public:
  MessageWindowHolder(HANDLE mutex, WindowNames names, OnHandOver on_hand_over)
      : mutex_(mutex), names_(std::move(names)), on_hand_over_(std::move(on_hand_over)) {
    std::promise<HWND> created;
    std::future<HWND> window = created.get_future();
    thread_ = std::thread([this, &created] { pump(created); });
    // Waits until the window exists or its creation has failed, so a kFirst claim is not returned
    // while the window is still in the making.
    window_ = window.get();
  }

  ~MessageWindowHolder() override {
    // Only the creating thread may destroy a window, so WM_CLOSE is posted to it; WM_DESTROY then
    // ends its loop and the join returns. The mutex is closed last, so the instance is not free
    // while this thread still runs.
    if (window_ != nullptr) PostMessageW(window_, WM_CLOSE, 0, 0);
    if (thread_.joinable()) thread_.join();
    CloseHandle(mutex_);
  }

 private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // CreateWindowExW passes `this` as the creation parameter; storing it lets this static
    // procedure reach the holder. Messages that arrive earlier see a null `self`.
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<MessageWindowHolder*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
      case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
        if (self == nullptr || data == nullptr || data->dwData != kHandOverTag) return FALSE;
        // The bytes belong to the sender and last only for this call; cbData gives their length,
        // without a terminator.
        const std::string_view text(static_cast<const char*>(data->lpData), data->cbData);
        core::Result<HandOver> hand_over = read_hand_over(text);
        if (!hand_over) return FALSE;
        // Runs before TRUE goes back, so the sender stays blocked until the callback returns or
        // its wait runs out.
        self->on_hand_over_(std::move(*hand_over));
        return TRUE;
      }
      case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
      default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
  }

  void pump(std::promise<HWND>& created) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &window_proc;
    wc.hInstance = instance;
    wc.lpszClassName = names_.window_class.c_str();
    RegisterClassExW(&wc);
    HWND hwnd = CreateWindowExW(0, names_.window_class.c_str(), names_.title.c_str(), 0, 0, 0, 0, 0,
                                HWND_MESSAGE, nullptr, instance, this);
    // Set even for a null window, or the constructor would wait forever.
    created.set_value(hwnd);
    if (hwnd == nullptr) return;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    UnregisterClassW(names_.window_class.c_str(), instance);
  }

  HANDLE mutex_;
  WindowNames names_;
  OnHandOver on_hand_over_;
  std::thread thread_;
  HWND window_ = nullptr;
};

}  // namespace

InstanceOptions instance_options(const core::EnvLookup&) { return InstanceOptions{}; }

InstanceClaim claim_single_instance(const InstanceOptions& options, const HandOver& me,
                                    OnHandOver on_hand_over) {
  InstanceClaim claim;
  WindowNames names = names_for(options.identifier);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, names.mutex.c_str());
  if (mutex == nullptr) {
    claim.detail = "can't create the single-instance mutex (os error " + std::to_string(GetLastError()) + ")";
    return claim;
  }
  // Nobody takes ownership of the mutex; its existence is the signal. CreateMutexW also succeeds
  // for an existing name, so only the last error, read before any other call can change it, tells
  // the cases apart.
  if (GetLastError() != ERROR_ALREADY_EXISTS) {
    claim.outcome = InstanceClaim::Outcome::kFirst;
    claim.holder = std::make_unique<MessageWindowHolder>(mutex, std::move(names), std::move(on_hand_over));
    return claim;
  }
  // A handle kept here would keep the name in existence after the running window closes its own.
  CloseHandle(mutex);

  HWND running = FindWindowExW(HWND_MESSAGE, nullptr, names.window_class.c_str(), names.title.c_str());
  if (running == nullptr) {
    claim.detail = "the running window's message window can't be found";
    return claim;
  }
  DWORD running_process = 0;
  GetWindowThreadProcessId(running, &running_process);
  if (running_process != 0) AllowSetForegroundWindow(running_process);

  const std::string text = write_hand_over(me);
  COPYDATASTRUCT data{};
  data.dwData = kHandOverTag;
  data.cbData = static_cast<DWORD>(text.size());
  data.lpData = const_cast<char*>(text.data());
  DWORD_PTR result = 0;
  // The answer only bounds the wait: the later start ends either way.
  SendMessageTimeoutW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG | SMTO_BLOCK,
                      static_cast<UINT>(options.ack_wait.count()), &result);
  claim.outcome = InstanceClaim::Outcome::kHandedOver;
  return claim;
}

}  // namespace kiv::app
