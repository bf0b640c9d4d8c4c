#include "osk/src/x11/keystrokes.h"

#include <gtest/gtest.h>

#include <string>

namespace kiv::osk {
namespace {

std::vector<Keystroke> strokes(std::string_view text, std::optional<std::string> name = {}) {
  return plan_keystrokes(build_input_records(text, name));
}

TEST(Keystrokes, NamedKeysAndTexts) {
  struct Case {
    std::string text;
    std::optional<std::string> name;
    std::vector<Keystroke> expected;
  } cases[] = {
      {"", "tab", {{0xFF09, true}, {0xFF09, false}}},
      {"", "space", {{0x20, true}, {0x20, false}}},
      {"", "backspace", {{0xFF08, true}, {0xFF08, false}}},
      {"", "enter", {{0xFF0D, true}, {0xFF0D, false}}},
      {"\u0995", {}, {{0x1000995, true}, {0x1000995, false}}},
      // A conjunct: three code points, each pressed and released, in order.
      {"\u0995\u09CD\u09B7",
       {},
       {{0x1000995, true}, {0x1000995, false}, {0x10009CD, true}, {0x10009CD, false},
        {0x10009B7, true}, {0x10009B7, false}}},
      {"\u200C", {}, {{0x100200C, true}, {0x100200C, false}}},
      // Above U+FFFF: the surrogate pair is one code point again.
      {"\U0001F600a", {}, {{0x101F600, true}, {0x101F600, false}, {0x1000061, true}, {0x1000061, false}}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(strokes(c.text, c.name), c.expected) << c.text << " " << c.name.value_or("-");
  }
}

TEST(Keystrokes, LoneSurrogatesAndUnknownKeysAreLeftOut) {
  // The high surrogate waits for a low one, but a BMP unit comes first and
  // ends the wait, so the later low surrogate stands alone. Virtual key
  // 0x41 has no keysym here.
  const std::vector<InputRecord> records{
      {0, 0xD83D, kKeyEventUnicode},
      {0, 0xD83D, kKeyEventUnicode | kKeyEventKeyUp},
      {0, 0x0995, kKeyEventUnicode},
      {0, 0xDC00, kKeyEventUnicode},
      {0x41, 0, 0},
  };
  EXPECT_EQ(plan_keystrokes(records), (std::vector<Keystroke>{{0x1000995, true}}));
}

}  // namespace
}  // namespace kiv::osk
