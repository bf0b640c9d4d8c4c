/*
 * Checks digit values, decoding and encoding against fixed texts, including malformed escapes, NUL
 * bytes and bytes that are not UTF-8.
 */
#include "core/src/base/percent.h"

#include <gtest/gtest.h>

namespace kiv::core {
namespace {

using namespace std::string_literals;

TEST(Percent, HexDigits) {
  const std::string digits = "0123456789abcdefABCDEF";
  // Upper-case letters start at index 16, so "A" gives 16 - 6 = 10.
  for (size_t i = 0; i < digits.size(); ++i) EXPECT_EQ(hex_digit_value(digits[i]), i < 16 ? int(i) : int(i) - 6);
  // Holds the neighbours of the three digit ranges, such as "/" before "0"; the s suffix keeps the
  // NUL in the string.
  for (const char c : "gG/:@` \0"s) EXPECT_EQ(hex_digit_value(c), -1) << int(c);
}

TEST(Percent, DecodesOnlyWholeEscapes) {
  struct Case {
    std::string text;
    std::string kept;   // "+" as it is
    std::string space;  // "+" a space
  };
  const Case cases[] = {
      {"%E0%a6%95", "\xE0\xA6\x95", "\xE0\xA6\x95"},
      {"a+b%2Bc", "a+b+c", "a b+c"},
      {"%41%4", "A%4", "A%4"},
      {"%", "%", "%"},
      {"%%41", "%A", "%A"},
      {"%G1%1G", "%G1%1G", "%G1%1G"},
      {"%00x%ff", "\0x\xff"s, "\0x\xff"s},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(percent_decode(c.text), c.kept);
    EXPECT_EQ(percent_decode(c.text, PlusSign::kSpace), c.space);
  }
}

TEST(Percent, EncodesAllButTheUnreservedAndTheKept) {
  EXPECT_EQ(percent_encode("a-Z_0.9~"), "a-Z_0.9~");
  EXPECT_EQ(percent_encode("C:/a b%/\xE0\xA6\x95+\0"s), "C%3A%2Fa%20b%25%2F%E0%A6%95%2B%00");
  EXPECT_EQ(percent_encode("C:/a b/", "/:"), "C:/a%20b/");
  EXPECT_EQ(percent_decode(percent_encode("\xFF\x01 x")), "\xFF\x01 x");
}

}  // namespace
}  // namespace kiv::core
