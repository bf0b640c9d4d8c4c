/*
 * Turns one TrayChange into one Shell_NotifyIconW call, flagging just the parts the change carries
 * so that the icon keeps its others. Both texts go through fill_field, which cuts them to their
 * fixed fields.
 */
#include "app/src/update/win32/notify_icon_tray.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>

namespace kiv::app {

namespace {

// Copies a fitted text into a zero-filled field, leaving its last unit 0
// whatever the text's length.
template <size_t N>
void fill_field(wchar_t (&field)[N], const std::u16string& text) {
  std::memset(field, 0, sizeof field);
  // The cut at N - 1 keeps memset's zero as terminator: a 200-unit tip in the 128-unit szTip keeps
  // 127.
  const size_t units = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), units * sizeof(wchar_t));
}

}  // namespace

bool NotifyIconTray::modify(const TrayChange& change) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window_;
  data.uID = 1;
  if (change.tip) {
    data.uFlags |= NIF_TIP;
    fill_field(data.szTip, *change.tip);
  }
  if (change.balloon) {
    data.uFlags |= NIF_INFO;
    fill_field(data.szInfoTitle, change.balloon->title);
    fill_field(data.szInfo, change.balloon->text);
    data.dwInfoFlags = NIIF_INFO;
  }
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

}  // namespace kiv::app
