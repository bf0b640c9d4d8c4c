/*
 * Turns the raw arguments of the C interface into C++ values and optional texts back into C
 * strings. Bad input gets a fallback instead of an error: malformed text reads as empty, an
 * unknown mode as the dictionary one.
 */
#include "core/src/capi/args.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/src/base/file_io.h"
#include "core/src/base/utf.h"
#include "core/src/capi/c_string.h"
#include "core/src/capi/kiv.h"
#include "core/src/keys/key_table.h"
#include "core/src/keys/keys.h"

namespace kiv::core::capi {

// The C header's numbers are the key table's.
static_assert(KIV_KEY_SPACE == 1 && KIV_KEY_RIGHT == 9 && KIV_KEY_OTHER == 10);
static_assert(KIV_MOD_SHIFT == kShift && KIV_MOD_CTRL == kCtrl && KIV_MOD_ALTGR == kAltGr &&
              KIV_MOD_ALT_OR_WIN == kAltOrWin);

std::string_view text_arg(const char* s) { return optional_text_arg(s).value_or(""); }

// Null means not given, while malformed UTF-8 counts as given but empty. The view borrows the
// caller's bytes, so it must not outlive `s`.
std::optional<std::string_view> optional_text_arg(const char* s) {
  if (s == nullptr) return std::nullopt;
  std::string_view text(s, std::strlen(s));
  if (!is_valid_utf8(text)) return std::string_view();
  return text;
}

// Null, malformed and empty text all give no path, since text_arg folds them together.
std::optional<std::filesystem::path> path_arg(const char* s) {
  std::string_view text = text_arg(s);
  if (text.empty()) return std::nullopt;
  return path_from_utf8(text);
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

// Surrogates are excluded: 0xD7FF passes, 0xD800 does not.
bool is_scalar_value(uint32_t code_point) {
  return code_point <= 0x10FFFF && (code_point < 0xD800 || code_point > 0xDFFF);
}

uint32_t key_code_arg(int32_t kind, uint32_t code_point) { return key_code_of_kind(kind, code_point); }

char* text_or_null(const std::optional<std::string>& text) {
  return text ? into_c_string(*text) : nullptr;
}

// Empties the slot, so a second call without a new text returns null.
char* take_text(std::optional<std::string>& slot) {
  char* taken = text_or_null(slot);
  slot.reset();
  return taken;
}

// Does not return. The flush comes first because abort need not write out buffered output.
void fault(const char* export_name, const char* what) noexcept {
  std::fprintf(stderr, "kiv: internal fault in %s: %s\n", export_name, what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace kiv::core::capi
