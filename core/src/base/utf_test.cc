/*
 * Checks conversion, replacement, trimming and full casing on short fixed strings whose bytes and
 * counts can be worked out by hand.
 */
#include "core/src/base/utf.h"

#include <gtest/gtest.h>

#include "core/src/base/unicode.h"

namespace kiv::core {
namespace {

TEST(Utf, RoundTripsAcrossPlanes) {
  const std::string text = "a\xE0\xA6\x95\xE2\x80\x8D\xF0\x9F\x98\x80z";  // a ক ZWJ 😀 z
  const std::u16string u16 = utf8_to_utf16(text);
  // Five scalars, but the emoji needs a surrogate pair: 1 + 1 + 1 + 2 + 1 = 6.
  EXPECT_EQ(u16.size(), 6u);
  EXPECT_EQ(utf16_to_utf8(u16), text);
  EXPECT_EQ(utf16_length(text), 6u);
  EXPECT_EQ(scalar_count(text), 5u);
  EXPECT_EQ(utf32_to_utf8(utf8_to_utf32(text)), text);
}

TEST(Utf, ValidationAndReplacement) {
  EXPECT_TRUE(is_valid_utf8("\xEF\xBF\xBD"));
  // In order: a byte that cannot lead, an overlong NUL, an encoded surrogate, a cut sequence and a
  // value above U+10FFFF.
  const char* bad[] = {"\xff", "\xC0\x80", "\xED\xA0\x80", "\xE0\xA6", "\xF4\x90\x80\x80"};
  for (const char* b : bad) EXPECT_FALSE(is_valid_utf8(b)) << b;
  EXPECT_EQ(utf16_to_utf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(lossy_utf8("a\xffz"), "a\uFFFDz");
  EXPECT_EQ(lossy_utf8("\xE0\xA6\x95\xE0\xA6"), "\u0995\uFFFD\uFFFD");  // a cut sequence, byte by byte
  EXPECT_EQ(lossy_utf8("\xEF\xBF\xBD\xC0\x80"), "\uFFFD\uFFFD\uFFFD");
}

TEST(Utf, TrimAndCase) {
  EXPECT_EQ(trim("\xE3\x80\x80 ab c\t\n"), "ab c");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(to_lower_full("ÀB\xC4\xB0"), "àbi\xCC\x87");  // İ lowers to i + dot
  // The literal is split because a hex escape would otherwise take in the following e as another
  // digit.
  EXPECT_EQ(to_upper_full("stra\xC3\x9F" "e"), "STRASSE");
  EXPECT_TRUE(is_alphabetic(U'\u0995'));
  EXPECT_FALSE(is_alphabetic(U'1'));
}

}  // namespace
}  // namespace kiv::core
