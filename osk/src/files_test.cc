/*
 * Checks that valid text converts to ordinary UTF-8 while a lone surrogate leaves bytes that a
 * UTF-8 check rejects.
 */
#include "osk/src/files.h"

#include <gtest/gtest.h>

#include "core/src/base/utf.h"

namespace kiv::osk {
namespace {

TEST(Files, Wtf8KeepsUnpairedSurrogatesVisible) {
  EXPECT_EQ(wtf8_from_utf16(u"C:\\Users\\\u0995"), "C:\\Users\\\u0995");
  EXPECT_EQ(wtf8_from_utf16(u"\U0001F600"), "\U0001F600");
  // A high surrogate at the end and a low one at the start, each with one ASCII letter: 3 + 1
  // bytes.
  for (const std::u16string& bad : {std::u16string(u"a") + char16_t(0xD83D),
                                    std::u16string(1, char16_t(0xDE00)) + u"b"}) {
    const std::string bytes = wtf8_from_utf16(bad);
    EXPECT_FALSE(core::is_valid_utf8(bytes));
    EXPECT_EQ(bytes.size(), 4u);
  }
  EXPECT_EQ(wtf8_from_utf16(std::u16string(1, char16_t(0xD83D))), "\xED\xA0\xBD");
}

}  // namespace
}  // namespace kiv::osk
