// The system's clipboard (wine's, in the Windows build's tests): what is
// placed reads back through the system's own calls, and a second thread's
// single try is refused while a first holds it.
#include "core/src/platform/win32/clipboard_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <thread>

namespace kiv::core {
namespace {

// The bytes under `format`, read with the system's calls; none when absent.
std::optional<std::string> system_bytes(UINT format) {
  if (!OpenClipboard(nullptr)) return std::nullopt;
  std::optional<std::string> bytes;
  if (HANDLE data = GetClipboardData(format)) {
    if (const void* locked = GlobalLock(data)) {
      bytes.emplace(static_cast<const char*>(locked), GlobalSize(data));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return bytes;
}

TEST(WindowsClipboard, WhatIsPlacedReadsBack) {
  const std::unique_ptr<Clipboard> clipboard = windows_clipboard(OpenRetries{});
  ASSERT_TRUE(clipboard->open());
  ASSERT_TRUE(clipboard->empty().ok());
  const std::u16string text = u"\u0995\u09cd\u09b7 ok";
  ASSERT_TRUE(clipboard->place(kUnicodeTextFormat, utf16le_bytes(text + u'\0')).ok());
  const std::string png("\x89PNG\r\n\x1a\n-picture-", 18);
  ASSERT_TRUE(clipboard->place(kPngFormat, png).ok());
  const std::optional<std::u16string> read = clipboard->text();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->substr(0, read->find(u'\0')), text);

  clipboard->close();

  // Closed, the bytes are the system's for any program to read.
  const std::optional<std::string> stored = system_bytes(RegisterClipboardFormatW(L"PNG"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->substr(0, png.size()), png);
  const std::optional<std::string> units = system_bytes(CF_UNICODETEXT);
  ASSERT_TRUE(units);
  EXPECT_EQ(units->substr(0, text.size() * 2), utf16le_bytes(text));
}

TEST(WindowsClipboard, AHolderKeepsOtherThreadsOut) {
  const std::unique_ptr<Clipboard> clipboard = windows_clipboard(OpenRetries{});
  ASSERT_TRUE(clipboard->open());
  bool other_opened = true;
  std::thread other([&] {
    const std::unique_ptr<Clipboard> second = windows_clipboard(OpenRetries{.attempts = 1});
    other_opened = second->open();
    if (other_opened) second->close();
  });
  other.join();
  EXPECT_FALSE(other_opened);
  clipboard->close();
}

}  // namespace
}  // namespace kiv::core
