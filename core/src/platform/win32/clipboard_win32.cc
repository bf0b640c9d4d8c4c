// The Windows clipboard. The handle opens it for no window (the clipboard
// then belongs to this thread until close()) and hands each format over in
// a movable global memory block that the system owns once SetClipboardData
// has taken it; a block it refuses is freed here.
#include <windows.h>

#include <cstring>
#include <string>
#include <system_error>

#include "core/src/base/utf.h"
#include "core/src/platform/win32/clipboard_win32.h"

namespace kiv::core {

namespace {

std::string last_error_text() {
  // Read before anything else, since the calls that build the message may replace the thread's
  // last error.
  const DWORD code = GetLastError();
  return std::system_category().message(static_cast<int>(code)) + " (os error " + std::to_string(code) + ")";
}

// Holds the clipboard at most once, with open_ as the record of it. The methods empty(), text()
// and place() do not check open_, so the caller must have had true from open() first. The
// destructor closes a clipboard that is still held.
class WindowsClipboard final : public Clipboard {
 public:
  explicit WindowsClipboard(OpenRetries retries) : retries_(retries) {}
  ~WindowsClipboard() override { close(); }
  WindowsClipboard(const WindowsClipboard&) = delete;
  WindowsClipboard& operator=(const WindowsClipboard&) = delete;

  bool open() override {
    // Opening again while it is held returns true without another system call. Opens are not
    // counted, so a single close() gives the clipboard up.
    if (!open_) open_ = retry_open(retries_, [] { return OpenClipboard(nullptr) != FALSE; });
    return open_;
  }

  void close() override {
    if (!open_) return;
    CloseClipboard();
    open_ = false;
  }

  Status empty() override {
    if (EmptyClipboard() == FALSE) {
      return Error::io("Failed to empty the clipboard. Got error code: " + std::to_string(GetLastError()));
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
    // The size is the block's, which can be larger than the text. The result therefore keeps the
    // terminating NUL and whatever follows it, and the caller has to cut at the first NUL. The
    // division drops an odd last byte: 7 bytes give 3 units.
    std::u16string units(size / sizeof(char16_t), u'\0');
    std::memcpy(units.data(), locked, units.size() * sizeof(char16_t));
    GlobalUnlock(data);
    return units;
  }

  Status place(const ClipboardFormat& format, std::string_view bytes) override {
    UINT id = format.number;
    if (format.registered()) {
      const std::u16string name = utf8_to_utf16(format.name);
      // Registering a name that the system already knows returns its existing number, so this can
      // run for every placement. An empty name takes the same error path as a refused one.
      id = name.empty() ? 0 : RegisterClipboardFormatW(reinterpret_cast<LPCWSTR>(name.c_str()));
      if (id == 0) return Error::io("Cannot register " + std::string(format.name) + " clipboard format.");
    }
    // A movable block of zero bytes would come back discarded and could not be locked, so empty
    // content gets one byte.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
    if (block == nullptr) return Error::io("Could not allocate global memory object: " + last_error_text());
    void* target = GlobalLock(block);
    if (target == nullptr) {
      // The message is built before the block is freed, because GlobalFree may replace the last
      // error. The same order is kept after SetClipboardData.
      Error error = Error::io("Could not lock the global memory object: " + last_error_text());
      GlobalFree(block);
      return error;
    }
    if (!bytes.empty()) std::memcpy(target, bytes.data(), bytes.size());
    GlobalUnlock(block);
    if (SetClipboardData(id, block) == nullptr) {
      Error error = Error::io("SetClipboardData failed with error: " + last_error_text());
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

std::unique_ptr<Clipboard> windows_clipboard(OpenRetries retries) {
  return std::make_unique<WindowsClipboard>(retries);
}

}  // namespace kiv::core
