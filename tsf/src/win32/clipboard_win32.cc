// The Windows clipboard as a sticker or GIF paste uses it: opened for no
// window, each block handed over in a movable global memory block that the
// system owns once SetClipboardData has taken it.
#include "sdk/win32/windows_prelude.h"

#include <cstring>
#include <string>

#include "core/src/base/win32/wide.h"
#include "tsf/src/win32/platform_win32.h"

namespace kiv::tsf::win32 {

namespace {

class Win32Clipboard final : public Clipboard {
 public:
  ~Win32Clipboard() override { close(); }

  bool open() override {
    if (!open_) open_ = OpenClipboard(nullptr) != FALSE;
    return open_;
  }

  bool empty() override { return EmptyClipboard() != FALSE; }

  uint32_t register_format(std::string_view name) override {
    const std::wstring wide_name = core::wide(name);
    if (wide_name.empty()) return 0;
    return RegisterClipboardFormatW(wide_name.c_str());
  }

  void set_bytes(uint32_t format, std::string_view bytes) override {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
    if (block == nullptr) return;
    void* target = GlobalLock(block);
    if (target == nullptr) {
      GlobalFree(block);
      return;
    }
    if (!bytes.empty()) std::memcpy(target, bytes.data(), bytes.size());
    GlobalUnlock(block);
    // The system owns the block once it has taken it; a refused one is ours.
    if (SetClipboardData(format, block) == nullptr) GlobalFree(block);
  }

  void close() override {
    if (!open_) return;
    CloseClipboard();
    open_ = false;
  }

 private:
  bool open_ = false;
};

}  // namespace

std::unique_ptr<Clipboard> clipboard() { return std::make_unique<Win32Clipboard>(); }

}  // namespace kiv::tsf::win32
