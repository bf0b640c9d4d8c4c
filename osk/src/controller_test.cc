/*
 * Plays presses, releases, scale changes and closes through a ClickController over a real state
 * cell and compares the returned effects with exact lists, so their order counts as well as their
 * content. The record builder, the decoding of mouse points and the hit test, on which the clicks
 * rest, are then checked directly. Between handler calls the cell is read through temporaries that
 * end with their statement, because an access still held makes a handler that needs the state drop
 * its message; one test holds it on purpose to show that.
 */
#include "osk/src/controller.h"

#include <gtest/gtest.h>

#include "osk/src/layout.h"
#include "osk/src/testing/built_in_board.h"

namespace kiv::osk {
namespace {

using testing::built_in_board;
using testing::install_built_in_board;

// Each UTF-16 unit gives a down and an up record, the pair complete before the next unit starts,
// with virtual key 0. A character above U+FFFF therefore takes four records.
std::vector<InputRecord> text_records(std::u16string units) {
  std::vector<InputRecord> out;
  for (char16_t u : units) {
    out.push_back({0, static_cast<uint16_t>(u), kKeyEventUnicode});
    out.push_back({0, static_cast<uint16_t>(u), kKeyEventUnicode | kKeyEventKeyUp});
  }
  return out;
}

// A named key travels as its virtual key code, with no character unit and no Unicode flag.
std::vector<InputRecord> vk_records(uint16_t vk) { return {{vk, 0, 0}, {vk, 0, kKeyEventKeyUp}}; }

// Key 0 covers x 14 to 49 and y 32 to 67 at scale 1.0; the right and bottom edges, 50 and 68, are
// already outside. At 1.25 the edges 17.5, 40, 62.5 and 85 truncate to 17, 40, 62 and 85, so (17,
// 40) and (61, 84) are its outermost hits.
TEST(Click, WhatEachPressAndReleaseSends) {
  struct Case {
    const char* name;
    float scale;
    ui::PixelPoint down;
    ui::PixelPoint up;
    std::vector<InputRecord> sent;  // empty: nothing
  } cases[] = {
      {"same key", 1.0f, {20, 40}, {49, 67}, text_records(u"\u0995")},
      {"top-left corner of key 0 at 1.25", 1.25f, {17, 40}, {61, 84}, text_records(u"\u0995")},
      {"x 62 misses key 0 at 1.25", 1.25f, {17, 40}, {62, 50}, {}},
      {"y 85 misses key 0 at 1.25", 1.25f, {17, 40}, {20, 85}, {}},
      {"right edge at 1.0", 1.0f, {14, 32}, {50, 40}, {}},
      {"another key", 1.0f, {20, 40}, {60, 40}, {}},
      {"a gap", 1.0f, {20, 40}, {52, 40}, {}},
      {"pressed in a gap", 1.0f, {52, 40}, {52, 40}, {}},
      {"on a header", 1.0f, {20, 20}, {20, 20}, {}},
      {"outside, left and above", 1.0f, {20, 40}, {-3, -3}, {}},
      {"conjunct", 1.0f, {20, 270}, {20, 270}, text_records(u"\u0995\u09CD\u09B7")},
      {"sign on a dotted circle", 1.0f, {360, 40}, {360, 40}, text_records(u"\u09BE")},
      {"ZWJ", 1.0f, {520, 190}, {520, 190}, text_records(u"\u200D")},
      {"ZWNJ", 1.0f, {560, 180}, {595, 215}, text_records(u"\u200C")},
      {"Tab", 1.0f, {14, 351}, {67, 386}, vk_records(0x09)},
      {"Space", 1.0f, {100, 360}, {270, 380}, vk_records(0x20)},
      {"Backspace", 1.0f, {300, 360}, {300, 360}, vk_records(0x08)},
      {"Enter", 1.0f, {400, 360}, {400, 360}, vk_records(0x0D)},
  };
  for (const Case& c : cases) {
    // A new cell for each case, so that no pressed key carries over from the one before.
    OskStateCell cell;
    install_built_in_board(cell, c.scale);
    ClickController controller(cell);
    EXPECT_EQ(controller.button_down(c.down), (Effects{Capture{}, Invalidate{}})) << c.name;
    Effects expected{ReleaseCapture{}, Invalidate{}};
    // Send comes last, after the capture is released. A click that misses expects no Send at all,
    // not one with an empty batch.
    if (!c.sent.empty()) expected.push_back(Send{c.sent});
    EXPECT_EQ(controller.button_up(c.up), expected) << c.name;
    // The release clears the pressed key whether or not it sent anything.
    EXPECT_FALSE((*cell.read())->pressed) << c.name;
  }
}

TEST(Click, PressedKeyFollowsTheLastPressOnly) {
  OskStateCell cell;
  install_built_in_board(cell, 1.0f);
  ClickController controller(cell);
  // A release with no press before it sends nothing but still repaints.
  EXPECT_EQ(controller.button_up({20, 40}), (Effects{ReleaseCapture{}, Invalidate{}}));
  (void)controller.button_down({20, 40});
  EXPECT_EQ((*cell.read())->pressed, 0u);
  (void)controller.button_down({52, 40});  // a second press without a release
  // x 52 lies between key 0, which ends before 50, and key 1, which starts at 55. The press over
  // the gap forgets key 0 instead of keeping it.
  EXPECT_FALSE((*cell.read())->pressed);
  (void)controller.button_down({60, 40});
  EXPECT_EQ((*cell.read())->pressed, 1u);
  // A change of scale keeps the pressed key and gives the suggested rectangle.
  EXPECT_EQ(controller.dpi_changed(144, {1, 2, 3, 4}), (Effects{SetRect{{1, 2, 3, 4}}, Invalidate{}}));
  // 144 dots per inch over the base of 96 is 1.5.
  EXPECT_EQ((*cell.read())->scale, 1.5f);
  EXPECT_EQ((*cell.read())->pressed, 1u);
  // Key 1 now covers x from 82 (55 x 1.5).
  EXPECT_EQ(controller.button_up({83, 60}).size(), 3u);
}

// The first release clears the pressed key, so the second press starts afresh; the controller
// looks at no timing between clicks.
TEST(Click, DoubleClickSendsTwice) {
  OskStateCell cell;
  install_built_in_board(cell, 1.0f);
  ClickController controller(cell);
  int sends = 0;
  for (int i = 0; i < 2; ++i) {
    (void)controller.button_down({20, 40});
    for (const Effect& e : controller.button_up({20, 40})) sends += std::holds_alternative<Send>(e);
  }
  EXPECT_EQ(sends, 2);
}

// An untouched cell grants access to an empty state. The handlers still give their usual effects,
// but there is no key to hit and the plan holds the background command alone.
TEST(Click, BeforeTheBoardIsInstalledNothingIsHit) {
  OskStateCell cell;
  ClickController controller(cell);
  (void)controller.button_down({0, 0});
  EXPECT_EQ(controller.button_up({0, 0}), (Effects{ReleaseCapture{}, Invalidate{}}));
  EXPECT_EQ(controller.paint({10, 10}).size(), 1u);
}

// A message that finds the state in use (a re-entered window procedure) is
// dropped: no effects, nothing changed, and a paint draws the background.
TEST(Click, AMessageThatFindsTheStateInUseIsDropped) {
  OskStateCell cell;
  install_built_in_board(cell, 1.0f);
  ClickController controller(cell);
  (void)controller.button_down({20, 40});
  {
    // Read access is enough to shut the handlers out, since each of these three asks for write
    // access. Key 0 stays pressed because the dropped release never got as far as clearing it.
    const auto held = cell.read();
    EXPECT_EQ(controller.button_down({60, 40}), Effects{});
    EXPECT_EQ(controller.button_up({20, 40}), Effects{});
    EXPECT_EQ(controller.dpi_changed(144, {1, 2, 3, 4}), Effects{});
    EXPECT_EQ((*held)->pressed, 0u);
    EXPECT_EQ((*held)->scale, 1.0f);
  }
  {
    // A paint asks for read access, so here write access is held to have it refused.
    const auto held = cell.write();
    EXPECT_EQ(controller.paint({10, 10}).size(), 1u);
  }
  // One background command, five more for the board and two for each of 111 keys make 228. The
  // full count also shows that the held access ended with its block.
  EXPECT_EQ(controller.paint({10, 10}).size(), 1u + 5u + 2u * 111u);
  // Once the cell is released at the end of the thread, the same.
  ASSERT_TRUE(cell.clear());
  EXPECT_EQ(controller.button_down({20, 40}), Effects{});
  EXPECT_EQ(controller.paint({10, 10}).size(), 1u);
}

// Save writes the window's corner, so it has to come while the window still exists. None of these
// three handlers touches the cell, which is why no board is needed here.
TEST(Click, CloseSavesBeforeDestroying) {
  OskStateCell cell;
  ClickController controller(cell);
  EXPECT_EQ(controller.close(), (Effects{Save{}, Destroy{}}));
  EXPECT_EQ(controller.exit_size_move(), (Effects{Save{}}));
  EXPECT_EQ(controller.destroyed(), (Effects{Quit{}}));
}

TEST(InputRecords, NamesTextsAndSurrogates) {
  EXPECT_EQ(build_input_records("", std::nullopt), std::vector<InputRecord>{});
  EXPECT_EQ(build_input_records("", std::string("tab")), vk_records(0x09));
  // A known name wins over the text: the x is not sent.
  EXPECT_EQ(build_input_records("x", std::string("space")), vk_records(0x20));
  EXPECT_EQ(build_input_records("", std::string("backspace")), vk_records(0x08));
  EXPECT_EQ(build_input_records("", std::string("enter")), vk_records(0x0D));
  // Names are matched exactly; any other name sends the text.
  EXPECT_EQ(build_input_records("a", std::string("Space")), text_records(u"a"));
  EXPECT_EQ(build_input_records("", std::string("escape")), std::vector<InputRecord>{});
  EXPECT_EQ(build_input_records("b", std::string()), text_records(u"b"));  // keys without an on-screen name
  // U+1F600 becomes the surrogates D83D and DE00, each with its own down and up.
  EXPECT_EQ(build_input_records("\U0001F600", std::nullopt), text_records(u"\xD83D\xDE00"));
}

// The low 16 bits are x and the next 16 are y, each sign-extended: 0x0011 is 17 and 0x0028 is 40,
// while 0xFFF6 is -10 and 0xFFFB is -5. Higher bits are ignored. A captured mouse gives negative
// points when it is left of or above the client area.
TEST(InputRecords, MouseMessagePointsAreSigned) {
  EXPECT_EQ(point_from_lparam(0x00280011), (ui::PixelPoint{17, 40}));
  EXPECT_EQ(point_from_lparam(0xFFFBFFF6), (ui::PixelPoint{-10, -5}));
  EXPECT_EQ(point_from_lparam(0x1234567800280011), (ui::PixelPoint{17, 40}));
}

TEST(InputRecords, HitTestEdges) {
  const OskState state = built_in_board();
  EXPECT_EQ(key_at_point(state.keys, 1.0f, {14, 32}), 0u);
  EXPECT_EQ(key_at_point(state.keys, 1.0f, {49, 67}), 0u);
  EXPECT_EQ(key_at_point(state.keys, 1.0f, {50, 32}), std::nullopt);
  EXPECT_EQ(key_at_point(state.keys, 1.0f, {14, 68}), std::nullopt);
  EXPECT_EQ(key_at_point(state.keys, 1.0f, {13, 32}), std::nullopt);
  EXPECT_EQ(key_at_point({}, 1.0f, {20, 40}), std::nullopt);
  // At scale 0 every rectangle is empty, so not even the origin hits a key.
  EXPECT_EQ(key_at_point(state.keys, 0.0f, {0, 0}), std::nullopt);
}

}  // namespace
}  // namespace kiv::osk
