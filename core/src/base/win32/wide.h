// UTF-8 and the system's wide strings (UTF-16 on Windows) for the Windows
// adapters of the companion program, through the engine's converters.
#pragma once

#include <string>
#include <string_view>

#include "core/src/base/utf.h"

namespace kiv::app {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide strings are UTF-16");

inline std::wstring utf8_to_wide(std::string_view text) {
  const std::u16string units = core::utf8_to_utf16(text);
  return std::wstring(units.begin(), units.end());
}

inline std::string wide_to_utf8(std::wstring_view text) {
  return core::utf16_to_utf8(std::u16string(text.begin(), text.end()));
}

}  // namespace kiv::app
