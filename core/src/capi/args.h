// What every export of the C interface shares: the reading rules for the
// strings a host passes in, the scalar conversions, and the guard that ends
// the process when something inside an export fails.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/src/records/settings.h"

namespace kiv::core::capi {

// Null or not valid UTF-8: the empty text. The view borrows the caller's
// bytes for the duration of the call.
std::string_view text_arg(const char* s);
// Null: no text; not valid UTF-8: the empty text.
std::optional<std::string_view> optional_text_arg(const char* s);
// Null, not valid UTF-8 or empty: no path.
std::optional<std::filesystem::path> path_arg(const char* s);

inline bool flag_arg(int32_t flag) { return flag != 0; }
// 1 phoneticFirst, 2 phoneticOnly, anything else dictionary.
TypingMode typing_mode_arg(int32_t mode);
// At most U+10FFFF and not a surrogate.
bool is_scalar_value(uint32_t code_point);
// The engine's key code for a key kind and code point.
uint32_t key_code_arg(int32_t kind, uint32_t code_point);

// A returned copy of the text, or null when there is none.
char* text_or_null(const std::optional<std::string>& text);
// Hands out the text held in a slot (null when empty) and empties it.
char* take_text(std::optional<std::string>& slot);

// Writes one short line naming the export and what broke to stderr, then
// aborts.
[[noreturn]] void fault(const char* export_name, const char* what) noexcept;

// Runs an export's body. An exception escaping it is an internal fault: it
// never crosses into the host, the process ends instead.
template <class Body>
auto guarded(const char* export_name, Body&& body) noexcept -> decltype(body()) {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception& e) {
    fault(export_name, e.what());
  } catch (...) {
    fault(export_name, "unknown exception");
  }
}

}  // namespace kiv::core::capi
