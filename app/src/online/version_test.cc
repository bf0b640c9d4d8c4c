/*
 * Pins the form check and the comparison with tables, then the one point where the two comparisons
 * part: their integer width. The expectations in the comparison table hold for an own version of
 * 0.1.9 and need another look when that changes.
 */
#include "app/src/online/version.h"

#include <gtest/gtest.h>

namespace kiv::app {
namespace {

TEST(VersionTest, ValidityTable) {
  struct Case {
    const char* text;
    bool valid;
  };
  // The last row starts with an Arabic-Indic digit, which is refused because only ASCII digits
  // count.
  const Case cases[] = {
      {"0.1.9", true},    {"0.1.9.0", true},  {"0.0", true},     {"99999.0", true},
      {"1.2.3.4", true},  {"10.0", true},     {"100000.0", false}, {"1", false},
      {"1.2.3.4.5", false}, {"01.2", false},  {"1.02", false},   {"00.1", false},
      {"0.01", false},    {"1..2", false},    {".1.2", false},   {"1.2.", false},
      {"1. 2", false},    {" 1.2", false},    {"+1.2", false},   {"-1.2", false},
      {"v1.2", false},    {"1.2-beta", false}, {"", false},      {"\u0661.2", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_version(c.text), c.valid) << c.text;
}

TEST(VersionTest, NewerTable) {
  struct Case {
    const char* text;
    bool newer;
  };
  // Malformed parts become 0 rather than an error: "0.1.9x" compares as 0.1.0 and so is not newer,
  // whereas "0.1.+10" compares as 0.1.10.
  const Case cases[] = {
      {"0.1.9", false},  {"0.1.9.0", false}, {"0.1.10", true}, {"0.2", true},
      {"1.0", true},     {"0.1.8.99", false}, {"+1.0", true},  {"", false},
      {"abc.def", false}, {"0.1.9.1", true}, {"0.1", false},   {"0.1.+10", true},
      {"0.1.-10", false}, {"0.1.9x", false}, {"++1.0", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_newer_version(c.text), c.newer) << c.text;
    EXPECT_EQ(version_newer_than_own(c.text), c.newer) << c.text;
  }
}

TEST(VersionTest, PartWidthsDifferOnlyOutsideValidTexts) {
  // 2^32 fits the update side's 64-bit parts but counts 0 for 32 bits.
  EXPECT_TRUE(is_newer_version("4294967296.0"));
  EXPECT_FALSE(version_newer_than_own("4294967296.0"));
  // Past 64 bits a part counts 0 on both sides.
  EXPECT_FALSE(is_newer_version("18446744073709551616.0"));
  // The largest 64-bit value still counts in full.
  EXPECT_TRUE(is_newer_version("18446744073709551615.0"));
}

}  // namespace
}  // namespace kiv::app
