/*
 * Checks the retry loop with a fake clock that counts its sleeps, and the byte form of text in
 * both directions.
 */
#include "core/src/platform/clipboard.h"

#include <gtest/gtest.h>

#include "core/src/testing/fake_clock.h"

namespace kiv::core {
namespace {

TEST(RetryOpen, TriesTheGivenNumberOfTimesAndPausesBetween) {
  testing::FakeMonotonicClock clock;
  const OpenRetries retries{3, std::chrono::milliseconds(25), &clock};
  int tries = 0;
  // Success would need a sixth try, so all three fail, with two pauses of 25 ms between them.
  EXPECT_FALSE(retry_open(retries, [&] { return ++tries > 5; }));
  EXPECT_EQ(tries, 3);
  EXPECT_EQ(clock.sleeps(), 2);
  EXPECT_EQ(clock.slept(), std::chrono::milliseconds(50));
  tries = 0;
  EXPECT_TRUE(retry_open(retries, [&] { return ++tries == 2; }));
  EXPECT_EQ(tries, 2);
  EXPECT_TRUE(retry_open(OpenRetries{1, std::chrono::milliseconds(25), &clock}, [] { return true; }));
  // The second run added one pause to the earlier two, and the single successful try added none.
  EXPECT_EQ(clock.sleeps(), 3);
}

TEST(ClipboardText, Utf16LittleEndianBothWays) {
  const std::u16string units = u"a\u0995\xD83D\xDE00";
  const std::string bytes = utf16le_bytes(units);
  // The explicit length keeps the NUL bytes inside the literal.
  EXPECT_EQ(bytes, std::string("a\0\x95\x09\x3D\xD8\x00\xDE", 8));
  EXPECT_EQ(utf16le_units(bytes), units);
  EXPECT_EQ(utf16le_units("abc"), std::nullopt);
  EXPECT_EQ(utf16le_units(""), std::u16string());
}

}  // namespace
}  // namespace kiv::core
