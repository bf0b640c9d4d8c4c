// The Windows clipboard. The handle opens it for no window (the clipboard
// then belongs to this thread until close()), retrying while another
// program holds it, and hands each format over in a movable global memory
// block that the system owns once SetClipboardData has taken it.
#include <windows.h>

#include <cstring>
#include <system_error>

#include "app/src/clipboard/clipboard.h"

namespace kiv::app {

namespace {

std::string last_error_text() {
  const DWORD code = GetLastError();
  return std::system_category().message(static_cast<int>(code)) + " (os error " + std::to_string(code) + ")";
}

core::Error failed(std::string text) { return core::Error::io(std::move(text)); }

class Win32Clipboard final : public Clipboard {
 public:
  ~Win32Clipboard() override { close(); }

  bool open() override {
    if (!open_) open_ = retry_open(retries_, [] { return OpenClipboard(nullptr) != FALSE; });
    return open_;
  }

  void close() override {
    if (!open_) return;
    CloseClipboard();
    open_ = false;
  }

  core::Status empty() override {
    if (EmptyClipboard() == FALSE) {
      return failed("Failed to empty the clipboard. Got error code: " + std::to_string(GetLastError()));
    }
    return {};
  }

  std::optional<std::u16string> text() override {
    if (IsClipboardFormatAvailable(CF_UNICODETEXT) == FALSE) return std::nullopt;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data == nullptr) return std::nullopt;
    const SIZE_T size = GlobalSize(data);
    const void* locked = GlobalLock(data);
    if (locked == nullptr) return std::nullopt;
    std::u16string units(size / sizeof(char16_t), u'\0');
    std::memcpy(units.data(), locked, units.size() * sizeof(char16_t));
    GlobalUnlock(data);
    return units;
  }

  core::Status place(ClipFormat format, std::string_view bytes) override {
    UINT id = CF_UNICODETEXT;
    if (format == ClipFormat::kDibV5) id = CF_DIBV5;
    if (format == ClipFormat::kPng) {
      id = RegisterClipboardFormatW(L"PNG");
      if (id == 0) return failed("Cannot register PNG clipboard format.");
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
    if (block == nullptr) return failed("Could not allocate global memory object: " + last_error_text());
    void* target = GlobalLock(block);
    if (target == nullptr) {
      core::Error error = failed("Could not lock the global memory object: " + last_error_text());
      GlobalFree(block);
      return error;
    }
    std::memcpy(target, bytes.data(), bytes.size());
    GlobalUnlock(block);
    if (SetClipboardData(id, block) == nullptr) {
      core::Error error = failed("SetClipboardData failed with error: " + last_error_text());
      GlobalFree(block);
      return error;
    }
    return {};
  }

 private:
  const OpenRetries retries_;
  bool open_ = false;
};

}  // namespace

std::shared_ptr<Clipboard> system_clipboard() { return std::make_shared<Win32Clipboard>(); }

}  // namespace kiv::app
