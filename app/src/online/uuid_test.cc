/*
 * Tries each spelling against both the strict and the loose check, then pins the bits that version
 * 4 fixes.
 */
#include "app/src/online/uuid.h"

#include <gtest/gtest.h>

namespace kiv::app {
namespace {

TEST(UuidTest, SpellingsAcceptedAndRefused) {
  struct Case {
    std::string_view text;
    bool hyphenated;
    bool any;
  };
  // Where only the second flag is true, the text is a loose spelling. The refused rows are near
  // misses: a trailing line feed, braces around bare digits, a letter in place of a hyphen, and a
  // "g" among the hex digits.
  const Case cases[] = {
      {"0b6f6d9e-3c55-4e8f-9a51-2f7c1d3e4a10", true, true},
      {"0B6F6D9E-3C55-4E8F-9A51-2F7C1D3E4A10", true, true},
      {"0b6f6d9e3c554e8f9a512f7c1d3e4a10", false, true},
      {"{0b6f6d9e-3c55-4e8f-9a51-2f7c1d3e4a10}", false, true},
      {"URN:uuid:0b6f6d9e-3c55-4e8f-9a51-2f7c1d3e4a10", false, true},
      {"0b6f6d9e-3c55-4e8f-9a51-2f7c1d3e4a10\n", false, false},
      {"{0b6f6d9e3c554e8f9a512f7c1d3e4a10}", false, false},
      {"0b6f6d9e-3c55-4e8f-9a51x2f7c1d3e4a10", false, false},
      {"0b6f6d9g-3c55-4e8f-9a51-2f7c1d3e4a10", false, false},
      {"hello", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_hyphenated_uuid(c.text), c.hyphenated) << c.text;
    EXPECT_EQ(is_uuid(c.text), c.any) << c.text;
  }
}

TEST(UuidTest, VersionFourIsMarked) {
  std::array<uint8_t, 16> bytes;
  // All ones show which bits are cleared and all zeros which are set; between them the fixed bits
  // are covered from both sides.
  bytes.fill(0xFF);
  EXPECT_EQ(format_uuid_v4(bytes), "ffffffff-ffff-4fff-bfff-ffffffffffff");
  bytes.fill(0);
  EXPECT_EQ(format_uuid_v4(bytes), "00000000-0000-4000-8000-000000000000");
}

}  // namespace
}  // namespace kiv::app
