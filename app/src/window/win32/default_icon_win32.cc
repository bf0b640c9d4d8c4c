// The program's icon 32512 as RGBA rows, for windows without an icon of
// their own.
#include <windows.h>

#include <memory>

#include "app/src/window/default_icon.h"

namespace kiv::app {

namespace {

// LoadImageW is called without LR_SHARED, so the icon belongs to the caller and has to be
// destroyed.
struct IconDeleter {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
struct BitmapDeleter {
  void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
// GetDC lends the screen's context; it goes back through ReleaseDC with the same null window and
// is not deleted.
struct DcDeleter {
  void operator()(HDC dc) const { ReleaseDC(nullptr, dc); }
};

}  // namespace

// Loads the icon at the system's large icon size and copies its colour bitmap out through GDI. A
// step that fails gives none, and the handles taken so far are released on the way out.
std::optional<WindowIcon> default_window_icon() {
  int width = GetSystemMetrics(SM_CXICON);
  int height = GetSystemMetrics(SM_CYICON);
  // GetSystemMetrics gives 0 when it fails.
  if (width <= 0) width = 32;
  if (height <= 0) height = 32;
  std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter> icon(static_cast<HICON>(LoadImageW(
      GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kDefaultIconResource), IMAGE_ICON, width, height, LR_DEFAULTCOLOR)));
  if (!icon) return std::nullopt;
  ICONINFO info{};
  // GetIconInfo makes new bitmaps for the mask and the colours. They are the caller's to delete,
  // apart from the icon itself.
  if (!GetIconInfo(icon.get(), &info)) return std::nullopt;
  std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter> mask(info.hbmMask);
  std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter> colour(info.hbmColor);
  // "monochrome icons are not supported": the icon has no colour bitmap.
  if (!colour) return std::nullopt;

  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = width;
  bmi.bmiHeader.biHeight = -height;  // top row first
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  WindowIcon out;
  out.width = static_cast<uint32_t>(width);
  out.height = static_cast<uint32_t>(height);
  // Four bytes a pixel leave no padding at the row ends, so 32 by 32 takes exactly 4096 bytes.
  out.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter> dc(GetDC(nullptr));
  // GetDIBits returns the number of rows it copied; fewer than asked for counts as a failure.
  if (!dc || GetDIBits(dc.get(), colour.get(), 0, static_cast<UINT>(height), out.rgba.data(), &bmi, DIB_RGB_COLORS) !=
                 height) {
    return std::nullopt;
  }
  // GDI gives BGRA; the context holds RGBA.
  for (size_t i = 0; i < out.rgba.size(); i += 4) std::swap(out.rgba[i], out.rgba[i + 2]);
  return out;
}

}  // namespace kiv::app
