/*
 * Runs the key mapping over a table of cases, each on a fresh snapshot filled from its lists of
 * held and toggled keys. Separate tests then pin the set of modifier and lock keys, the lookup of
 * keys by name, and the press and release events built for a key. No state passes between the
 * tests, and no real keyboard is read for the mapping.
 */
#include "tsf/src/key_mapping.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tsf/src/send_key.h"
#include "tsf/src/virtual_keys.h"

namespace kiv::tsf {
namespace {

struct KeyCase {
  const char* what;
  uint16_t vk;
  // Holds only the accompanying keys; the key under test is passed as an argument and its own
  // pressed bit stays clear.
  std::vector<uint16_t> down;
  std::vector<uint16_t> toggled;
  KeyCode code;
  Modifiers modifiers;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase;
// a failure then prints the case's name instead of its raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.what; }

constexpr uint16_t kA = 0x41;

class KeyMappingTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyMappingTest, MapsAsTheUsLayout) {
  const KeyCase& c = GetParam();
  KeyboardSnapshot keyboard;
  for (uint16_t vk : c.down) keyboard.press(vk);
  for (uint16_t vk : c.toggled) keyboard.toggle_on(vk);
  EXPECT_EQ(key_from_virtual_key(c.vk, keyboard), c.code) << c.what;
  EXPECT_EQ(modifier_state(keyboard), c.modifiers) << c.what;
}

// Modifiers add up: Ctrl+Shift+Win is 2 + 1 + 8 = 11, and Shift with right Alt is 1 + 4 = 5. The
// last case, 0x1041, shares its low byte with the A key, so a mapping that cut the key to eight
// bits would return 'a' and fail.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMappingTest,
    ::testing::Values(
        KeyCase{"a", kA, {}, {}, 'a', 0}, KeyCase{"Shift+a", kA, {vk::kShift}, {}, 'A', 1},
        KeyCase{"right Shift+a", kA, {vk::kRShift}, {}, 'A', 0},
        KeyCase{"Caps+a", kA, {}, {vk::kCapital}, 'A', 0},
        KeyCase{"Caps+Shift+a", kA, {vk::kShift}, {vk::kCapital}, 'a', 1},
        KeyCase{"Caps+1", 0x31, {}, {vk::kCapital}, '1', 0},
        KeyCase{"Shift+1", 0x31, {vk::kShift}, {}, '!', 1},
        KeyCase{"Shift+0", 0x30, {vk::kShift}, {}, ')', 1},
        KeyCase{"RAlt+a", kA, {vk::kRMenu, vk::kMenu, vk::kControl}, {}, 'a', 4},
        KeyCase{"Ctrl+Alt+a", kA, {vk::kControl, vk::kMenu}, {}, 'a', 4},
        KeyCase{"Shift+RAlt+a", kA, {vk::kShift, vk::kRMenu}, {}, 'A', 5},
        KeyCase{"Ctrl+a", kA, {vk::kControl}, {}, 'a', 2},
        KeyCase{"Alt+a", kA, {vk::kMenu}, {}, 'a', 8},
        KeyCase{"Win+a", kA, {vk::kLWin}, {}, 'a', 8},
        KeyCase{"Ctrl+Shift+Win", kA, {vk::kControl, vk::kShift, vk::kRWin}, {}, 'A', 11},
        KeyCase{"keypad 0 without Num Lock", vk::kNumpad0, {}, {}, '0', 0},
        KeyCase{"Shift+keypad 7", 0x67, {vk::kShift}, {vk::kNumLock}, '7', 1},
        KeyCase{"keypad divide", 0x6F, {}, {}, '/', 0},
        KeyCase{"keypad separator", 0x6C, {}, {}, core::kKeyOther, 0},
        KeyCase{"Shift+quote", 0xDE, {vk::kShift}, {}, '"', 1},
        KeyCase{"OEM 102", 0xE2, {}, {}, '\\', 0},
        KeyCase{"grave", 0xC0, {}, {}, '`', 0}, KeyCase{"F1", vk::kF1, {}, {}, core::kKeyOther, 0},
        KeyCase{"Delete", vk::kDelete, {}, {}, core::kKeyOther, 0},
        KeyCase{"packet", vk::kPacket, {}, {}, core::kKeyOther, 0},
        KeyCase{"Shift+Space", vk::kSpace, {vk::kShift}, {}, core::kKeySpace, 1},
        KeyCase{"Shift+Tab", vk::kTab, {vk::kShift}, {}, core::kKeyTab, 1},
        KeyCase{"Enter", vk::kReturn, {}, {}, core::kKeyEnter, 0},
        KeyCase{"Backspace", vk::kBack, {}, {}, core::kKeyBackspace, 0},
        KeyCase{"Esc", vk::kEscape, {}, {}, core::kKeyEsc, 0},
        KeyCase{"Left", vk::kLeft, {}, {}, core::kKeyLeft, 0},
        KeyCase{"Down", vk::kDown, {}, {}, core::kKeyDown, 0},
        KeyCase{"unlisted 0xFF", 0xFF, {}, {}, core::kKeyOther, 0},
        KeyCase{"past 255", 0x1041, {}, {}, core::kKeyOther, 0}));

TEST(ModifierKeysTest, LocksShiftCtrlAltAndWindowsKeysAreModifierKeys) {
  for (uint16_t vk : {0x10, 0x11, 0x12, 0x14, 0x5B, 0x5C, 0x90, 0x91, 0xA0, 0xA1, 0xA2, 0xA3,
                      0xA4, 0xA5}) {
    EXPECT_TRUE(is_modifier_or_lock_key(vk)) << vk;
  }
  // Several of these sit right beside a key of the set: 0x13 between Alt and Caps Lock, 0x5D after
  // the Windows keys, 0x9F and 0xA6 on either side of the sided keys 0xA0 to 0xA5.
  for (uint16_t vk : {0x08, 0x13, 0x1B, 0x20, 0x41, 0x5D, 0x70, 0x9F, 0xA6}) {
    EXPECT_FALSE(is_modifier_or_lock_key(vk)) << vk;
  }
}

TEST(VirtualKeysTest, EveryKeyHasAName) {
  EXPECT_EQ(virtual_key_named("num0"), vk::kNumpad0);
  EXPECT_EQ(virtual_key_named("F12"), 0x7B);
  EXPECT_EQ(virtual_key_named("RAlt"), vk::kRMenu);
  EXPECT_EQ(virtual_key_named("space"), vk::kSpace);
  EXPECT_EQ(virtual_key_named("Esc"), vk::kEscape);
  EXPECT_EQ(virtual_key_named("OEM3"), 0xC0);
  EXPECT_EQ(virtual_key_named("q"), 0x51);
  EXPECT_FALSE(virtual_key_named("F25"));
  EXPECT_FALSE(virtual_key_named("Other"));
  // The round trip also catches a name given to two different keys, since the lookup can return
  // only one of them.
  for (const VirtualKey& key : other_virtual_keys()) {
    EXPECT_EQ(virtual_key_named(key.name), key.vk) << key.name;
  }
}

// Element 0 is the press and element 1 the release. The release must repeat the extended flag,
// which tells a navigation key from its twin on the numeric keypad.
TEST(SendKeyTest, NavigationKeysAreExtendedAndTheReleaseIsMarked) {
  const auto del = key_events(vk::kDelete);
  EXPECT_EQ(del[0], (KeyInput{vk::kDelete, kKeyEventExtended}));
  EXPECT_EQ(del[1], (KeyInput{vk::kDelete, kKeyEventExtended | kKeyEventKeyUp}));
  EXPECT_EQ(key_events(vk::kReturn)[0].flags, 0u);
  EXPECT_EQ(key_events(vk::kReturn)[1].flags, kKeyEventKeyUp);
  // Virtual keys 33 to 40 run from Page Up through End, Home and the four arrows.
  for (uint16_t vk = 33; vk <= 40; ++vk) EXPECT_EQ(key_events(vk)[0].flags, kKeyEventExtended);
  EXPECT_EQ(key_events(vk::kInsert)[0].flags, kKeyEventExtended);
  EXPECT_EQ(key_events(vk::kSpace)[0].flags, 0u);
}

}  // namespace
}  // namespace kiv::tsf
