// The font system of Windows: the system's file copy, GDI's font table and
// the WM_FONTCHANGE broadcast, posted so that no window can hold us up.
#include <windows.h>

#include "app/src/fonts/font_system.h"
#include "app/src/state/io_error_text.h"

namespace kiv::app {

namespace fs = std::filesystem;

namespace {

class WindowsFontSystem final : public FontSystem {
 public:
  core::Status copy_font(const fs::path& from, const fs::path& to) override {
    if (CopyFileExW(from.c_str(), to.c_str(), nullptr, nullptr, nullptr, 0)) return {};
    const DWORD code = GetLastError();
    return core::Error::io(os_error_text(static_cast<int>(code)));
  }
  void add_font(const fs::path& path) override { (void)AddFontResourceW(path.c_str()); }
  void remove_font(const fs::path& path) override { (void)RemoveFontResourceW(path.c_str()); }
  void announce_change() override { (void)PostMessageW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0); }
};

}  // namespace

std::unique_ptr<FontSystem> platform_font_system() { return std::make_unique<WindowsFontSystem>(); }

}  // namespace kiv::app
