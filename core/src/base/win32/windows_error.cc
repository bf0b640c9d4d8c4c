/*
 * Asks the system for its message on a code, copies that out of the system's buffer, trims the
 * line ending and appends the number.
 */
#include "core/src/base/win32/windows_error.h"

#include "core/src/base/win32/wide.h"
#include "sdk/win32/windows_prelude.h"

namespace kiv::core {

std::string windows_error_text(unsigned long code) {
  wchar_t* buffer = nullptr;
  // ALLOCATE_BUFFER makes the call store a new block's address in `buffer`, hence the cast and the
  // LocalFree below. IGNORE_INSERTS leaves marks like %1 alone, as no arguments are passed.
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring message = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
    message.pop_back();
  }
  return from_wide(message) + " (os error " + std::to_string(code) + ")";
}

}  // namespace kiv::core
