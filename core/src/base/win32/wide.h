// UTF-8 and the system's wide strings (UTF-16 on Windows), through the
// engine's converters: the one pair every Windows source uses, wide() for
// what it hands a wide call and from_wide() for what such a call gives
// back, and utf8_arguments() for a wide entry point's arguments. Header
// only, for the win32/ folders and the wmain of programs built for both
// systems.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/utf.h"

namespace kiv::core {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide strings are UTF-16");

inline std::wstring wide(std::string_view utf8) {
  const std::u16string units = utf8_to_utf16(utf8);
  return std::wstring(units.begin(), units.end());
}

// Lone surrogates become U+FFFD.
inline std::string from_wide(std::wstring_view text) {
  return utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

// The arguments of wmain, as the command line gave them (Bangla included,
// which main's ANSI code page would lose).
inline std::vector<std::string> utf8_arguments(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(from_wide(argv[i]));
  return args;
}

}  // namespace kiv::core
