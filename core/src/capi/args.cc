#include "core/src/capi/args.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/src/base/c_string.h"
#include "core/src/base/utf.h"
#include "core/src/keys/keys.h"

namespace kiv::core::capi {

namespace {

// Key kinds 1 to 9 name Space, Enter, Backspace, Esc, Tab, Up, Down, Left and
// Right, the order in which the engine numbers its special keys.
constexpr int32_t kLastKeyKind = 9;
static_assert(kKeySpace + kLastKeyKind - 1 == kKeyRight);

}  // namespace

std::string_view text_arg(const char* s) { return optional_text_arg(s).value_or(""); }

std::optional<std::string_view> optional_text_arg(const char* s) {
  if (s == nullptr) return std::nullopt;
  std::string_view text(s, std::strlen(s));
  if (!is_valid_utf8(text)) return std::string_view();
  return text;
}

std::optional<std::filesystem::path> path_arg(const char* s) {
  std::string_view text = text_arg(s);
  if (text.empty()) return std::nullopt;
  return std::filesystem::path(std::string(text));
}

TypingMode typing_mode_arg(int32_t mode) {
  switch (mode) {
    case 1:
      return TypingMode::PhoneticFirst;
    case 2:
      return TypingMode::PhoneticOnly;
    default:
      return TypingMode::Dictionary;
  }
}

bool is_scalar_value(uint32_t code_point) {
  return code_point <= 0x10FFFF && (code_point < 0xD800 || code_point > 0xDFFF);
}

uint32_t key_code_arg(int32_t kind, uint32_t code_point) {
  if (kind == 0) return is_scalar_value(code_point) ? code_point : kKeyOther;
  if (kind >= 1 && kind <= kLastKeyKind) return kKeySpace + static_cast<uint32_t>(kind - 1);
  return kKeyOther;
}

char* text_or_null(const std::optional<std::string>& text) {
  return text ? into_c_string(*text) : nullptr;
}

char* take_text(std::optional<std::string>& slot) {
  char* taken = text_or_null(slot);
  slot.reset();
  return taken;
}

void fault(const char* export_name, const char* what) noexcept {
  std::fprintf(stderr, "kiv: internal fault in %s: %s\n", export_name, what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace kiv::core::capi
