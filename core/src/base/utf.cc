/*
 * Converts between UTF-8, UTF-16 and UTF-32 and finds scalar values from either end of a text.
 * Decoding goes through decode_utf8, so conversion, validation and trimming agree on what is
 * malformed. A failure there yields U+FFFD and still advances one byte, which keeps the loops over
 * it finite. The two counting functions do not decode; they look only at the leading bits of each
 * byte.
 */
#include "core/src/base/utf.h"

namespace kiv::core {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
}

// `pos` must be below the size, since the first byte is read unchecked. The lead byte sets how
// many continuation bytes follow and the smallest value that length may encode; `pos` moves past
// the whole sequence only once every check has passed.
char32_t decode_utf8(std::string_view s, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  size_t need;
  char32_t cp;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    need = 1; cp = b0 & 0x1F; min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    need = 2; cp = b0 & 0x0F; min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    need = 3; cp = b0 & 0x07; min = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  // The last continuation byte sits at pos + need and must exist. For a text ending in E0 A6, 0 +
  // 2 >= 2 fails at E0, then A6 fails as a lead byte, giving two replacements.
  if (pos + need >= s.size()) {
    ++pos;
    return kReplacement;
  }
  for (size_t i = 1; i <= need; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Rejects overlong forms (C0 80 gives 0, below 0x80), values past the Unicode range (F4 90 80 80
  // gives 0x110000) and surrogates (ED A0 80 gives 0xD800).
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += need + 1;
  return cp;
}

bool is_valid_utf8(std::string_view s) {
  size_t pos = 0;
  while (pos < s.size()) {
    const size_t start = pos;
    const char32_t c = decode_utf8(s, pos);
    if (c == kReplacement) {
      // A literal U+FFFD is three bytes; a decoding failure advances one.
      if (pos - start != 3) return false;
    }
  }
  return true;
}

// Expects a scalar value: a surrogate would be written as three bytes, so the UTF-16 overload
// replaces lone ones before calling this.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void append_utf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    // The remaining 20 bits are split into two halves: U+1F600 leaves 0xF600, giving 0xD800 + 0x3D
    // and 0xDC00 + 0x200, that is D83D DE00.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

std::u16string utf8_to_utf16(std::string_view s) {
  std::u16string out;
  // Enough for any input: no sequence takes more UTF-16 units than it has bytes, and a malformed
  // byte becomes one unit.
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80) {
      out.push_back(b);
      ++pos;
    } else {
      append_utf16(out, decode_utf8(s, pos));
    }
  }
  return out;
}

void append_utf8(std::string& out, std::u16string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The low half is then skipped so that
        // it is not read again as a lone surrogate.
        c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
        ++i;
      } else {
        c = kReplacement;
      }
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      c = kReplacement;
    }
    append_utf8(out, c);
  }
}

std::string utf16_to_utf8(std::u16string_view s) {
  std::string out;
  // An upper bound: a single unit takes at most three bytes, and a surrogate pair takes four for
  // its two units.
  out.reserve(s.size() * 3);
  append_utf8(out, s);
  return out;
}

std::u32string utf8_to_utf32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) out.push_back(decode_utf8(s, pos));
  return out;
}

std::string utf32_to_utf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) append_utf8(out, c);
  return out;
}

std::string lossy_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 2);
  for (size_t pos = 0; pos < bytes.size();) append_utf8(out, decode_utf8(bytes, pos));
  return out;
}

// Counts the bytes that are not continuation bytes. This equals the number of decoded scalars only
// for well-formed text, as a stray continuation byte is not counted.
size_t scalar_count(std::string_view s) {
  size_t n = 0;
  for (char c : s) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

size_t utf16_length(std::string_view s) {
  size_t n = 0;
  for (char c : s) {
    const unsigned char b = static_cast<unsigned char>(c);
    // A lead byte from F0 up starts a four-byte sequence, which needs a surrogate pair.
    if ((b & 0xC0) != 0x80) n += (b >= 0xF0) ? 2 : 1;
  }
  return n;
}

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

bool is_unicode_whitespace(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// A text that starts with a NUL character also gives 0, so the result alone does not show that the
// text is empty.
char32_t first_scalar(std::string_view text) {
  size_t pos = 0;
  return text.empty() ? 0 : decode_utf8(text, pos);
}

char32_t last_scalar(std::string_view text) {
  if (text.empty()) return 0;
  size_t pos = scalar_start_before(text, text.size());
  return decode_utf8(text, pos);
}

size_t scalar_start_before(std::string_view text, size_t end) {
  size_t start = end - 1;
  for (int i = 0; i < 3 && start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80;
       ++i) {
    --start;
  }
  size_t pos = start;
  decode_utf8(text, pos);
  // Decoding may stop short of `end` (a stray continuation byte after a letter) or run past it
  // (`end` cuts a sequence); either way only the last byte is taken.
  const bool whole = pos == end && is_valid_utf8(text.substr(start, end - start));
  return whole ? start : end - 1;
}

// Gives the whole text when it has fewer scalars than `limit`, and an empty view for 0. The view
// points into the caller's text.
std::string_view last_scalars(std::string_view text, size_t limit) {
  size_t pos = text.size();
  for (size_t count = 0; pos > 0 && count < limit; ++count) pos = scalar_start_before(text, pos);
  return text.substr(pos);
}

std::string_view trim(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    size_t pos = begin;
    if (!is_unicode_whitespace(decode_utf8(text, pos))) break;
    begin = pos;
  }
  size_t end = text.size();
  // `begin` is the floor here, so a text of nothing but whitespace, already consumed from the
  // front, skips this loop and gives an empty view.
  while (end > begin) {
    size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    size_t pos = start;
    if (!is_unicode_whitespace(decode_utf8(text, pos))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace kiv::core
