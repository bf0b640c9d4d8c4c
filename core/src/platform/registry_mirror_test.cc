/*
 * Checks the registry decoders on values built by hand, byte for byte, and on values made by the
 * matching encoders. Text cases sit in one table that varies type and bytes; the stamp checks vary
 * type, size and range.
 */
#include "core/src/platform/registry_mirror.h"

#include <gtest/gtest.h>

namespace kiv::core {
namespace {

using namespace std::literals;

constexpr uint32_t type_of(RegistryType t) { return static_cast<uint32_t>(t); }

// UTF-16LE bytes of the given units.
std::string le(std::u16string_view units) {
  std::string out;
  for (char16_t u : units) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return out;
}

TEST(RegistryText, StringTypesDecode) {
  // The sv and s suffixes and the explicit lengths keep embedded NULs, which a plain literal would
  // be cut at. Lone surrogates become EF BF BD, while the pair D83D DE00 is one character of four
  // bytes. The Qword case holds 8 bytes, a valid size for its type, and still gives no text.
  struct Case {
    RegistryType type;
    std::string data;
    std::optional<std::string> text;
  } cases[] = {
      {RegistryType::Sz, le(u"{\"a\":1}\0\0"sv), "{\"a\":1}"},
      {RegistryType::Sz, le(u"আমি"sv), "আমি"},
      {RegistryType::ExpandSz, le(u"%APPDATA%\0"sv), "%APPDATA%"},
      {RegistryType::MultiSz, le(u"one\0two\0\0three\0\0"sv), "one\ntwo\n\nthree"},
      {RegistryType::Sz, le(u"a\0b\0"sv), std::string("a\0b", 3)},
      {RegistryType::Sz, le(u"x\xD800y\xDC00"sv), "x\xEF\xBF\xBDy\xEF\xBF\xBD"},
      {RegistryType::Sz, le(u"\xD83D\xDE00"sv), "\xF0\x9F\x98\x80"},
      {RegistryType::Sz, le(u"ab"sv) + "c", "ab"},
      {RegistryType::Sz, "", ""},
      {RegistryType::Binary, le(u"text"sv), std::nullopt},
      {RegistryType::Dword, "\1\0\0\0"s, std::nullopt},
      {RegistryType::Qword, le(u"abcd"sv), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(registry_text({type_of(c.type), c.data}), c.text) << c.data;
  }
  // The encoder adds a NUL and the decoder drops it, so the text comes back unchanged.
  EXPECT_EQ(registry_text(registry_sz("settings {} আমি")), "settings {} আমি");
}

TEST(RegistryStamp, OnlyAnEightByteQword) {
  using std::chrono::milliseconds;
  EXPECT_EQ(registry_stamp(registry_qword(1700000000123)), Stamp(milliseconds(1700000000123)));
  // The low byte comes first: 01 02 is 0x0201, or 513 milliseconds.
  EXPECT_EQ(registry_stamp({type_of(RegistryType::Qword), std::string("\x01\x02\0\0\0\0\0\0", 8)}),
            Stamp(milliseconds(0x0201)));
  EXPECT_EQ(registry_stamp(registry_qword(0)), Stamp(milliseconds(0)));
  const std::optional<Stamp> absent;
  // One condition fails at a time where possible: here type and size are wrong, next a Qword is
  // too short, then too long.
  EXPECT_EQ(registry_stamp({type_of(RegistryType::Dword), std::string("\1\0\0\0", 4)}), absent);
  EXPECT_EQ(registry_stamp({type_of(RegistryType::Qword), std::string("\1\0\0\0", 4)}), absent);
  EXPECT_EQ(registry_stamp({type_of(RegistryType::Qword), std::string(9, '\0')}), absent);
  EXPECT_EQ(registry_stamp(registry_sz("1700000000123")), absent);
  // Too far in the future to be a point in time here.
  EXPECT_EQ(registry_stamp(registry_qword(UINT64_MAX)), absent);
  // The last whole millisecond that fits: the largest int64 nanosecond count, 9223372036854775807,
  // divided by 1000000 and rounded down. One more gives none.
  EXPECT_EQ(registry_stamp(registry_qword(9223372036854ull)), Stamp(milliseconds(9223372036854)));
  EXPECT_EQ(registry_stamp(registry_qword(9223372036855ull)), absent);
}

}  // namespace
}  // namespace kiv::core
