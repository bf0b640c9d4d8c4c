/*
 * Checks parse_sim_keys from both sides: one script whose keys must come out with the right codes
 * and modifiers, and a list of tokens that must fail with a message.
 */
#include "tsf/src/sim/sim_keys.h"

#include <gtest/gtest.h>

#include "tsf/src/virtual_keys.h"

namespace kiv::tsf::sim {
namespace {



TEST(SimKeysTest, CharactersAndBracedKeysPlayTheKeyboard) {
  auto keys = parse_sim_keys("aQ! {Shift+Tab} {AltGr+a} {Caps+Shift+a} {Num0} {F1} {Ctrl++}");
  ASSERT_TRUE(keys.ok()) << keys.error().detail;
  // Three plain characters and six braced keys.
  ASSERT_EQ(keys->size(), 9u);
  const auto& k = *keys;
  EXPECT_EQ(k[0].vk, 0x41);
  EXPECT_FALSE(k[0].keyboard.down(vk::kShift));
  EXPECT_EQ(k[1].vk, 0x51);
  EXPECT_TRUE(k[1].keyboard.down(vk::kShift));
  EXPECT_EQ(k[2].vk, 0x31);
  EXPECT_TRUE(k[2].keyboard.down(vk::kShift));
  EXPECT_EQ(k[3].token, "{Shift+Tab}");
  EXPECT_EQ(key_from_virtual_key(k[3].vk, k[3].keyboard), core::kKeyTab);
  EXPECT_EQ(modifier_state(k[3].keyboard), core::kShift);
  EXPECT_EQ(modifier_state(k[4].keyboard), core::kAltGr);
  // Caps is on and Shift is held, so the two cancel out and the letter is small.
  EXPECT_EQ(key_from_virtual_key(k[5].vk, k[5].keyboard), 'a');
  EXPECT_EQ(k[6].vk, vk::kNumpad0);
  EXPECT_EQ(k[7].vk, vk::kF1);
  EXPECT_EQ(key_from_virtual_key(k[8].vk, k[8].keyboard), '+');
  // The token names only Ctrl; Shift comes from "+" being a shifted sign on the US layout.
  EXPECT_EQ(modifier_state(k[8].keyboard), core::kShift | core::kCtrl);
  // The key itself is down in its own snapshot.
  EXPECT_TRUE(k[7].keyboard.down(vk::kF1));
}

TEST(SimKeysTest, TokensThatDoNotReadAreNamed) {
  // A misspelt name, an unknown modifier, a missing brace, and a character the US layout lacks,
  // plain and braced.
  for (const char* bad : {"{Spcae}", "{Hyper+a}", "{Shift+a", "ক", "{ক}"}) {
    auto keys = parse_sim_keys(bad);
    ASSERT_FALSE(keys.ok()) << bad;
    EXPECT_FALSE(keys.error().detail.empty());
  }
}

}  // namespace
}  // namespace kiv::tsf::sim
