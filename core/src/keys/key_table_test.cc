/*
 * Checks the key tables against their lookups and the text form of keys against its parser. The
 * first tests walk whole tables, so a new entry is covered without a new case; the later ones pin
 * chosen characters, key kinds and tokens to fixed results. Parsing is tested together with
 * key_text, since each should undo the other.
 */
#include "core/src/keys/key_table.h"

#include <gtest/gtest.h>

#include <set>

#include "core/src/keys/key_names.h"

namespace kiv::core {
namespace {

TEST(KeyTable, EachSpecialKeyIsFoundByEveryOneOfItsNames) {
  std::set<int32_t> kinds;
  for (const SpecialKey& k : special_keys()) {
    // Comparing addresses proves that the lookup lands on this very entry, not on another with
    // equal fields.
    EXPECT_EQ(special_key_entry(k.code), &k) << k.name;
    EXPECT_EQ(special_key_named(k.name), &k) << k.name;
    EXPECT_EQ(key_code_of_kind(k.kind, 0), k.code) << k.name;
    if (k.virtual_key != 0) {
      EXPECT_EQ(special_key_of_virtual_key(k.virtual_key), &k) << k.name;
    }
    if (!k.onscreen.empty()) {
      EXPECT_EQ(special_key_onscreen(k.onscreen), &k) << k.name;
    }
    // insert reports false for a value already in the set, so two keys sharing a kind fail here.
    EXPECT_TRUE(kinds.insert(k.kind).second) << k.name;
    // Written and read back the same way.
    const auto keys = parse_keys(key_text(KeyPress{k.code, 0}));
    ASSERT_TRUE(keys.ok()) << k.name;
    EXPECT_EQ(*keys, (std::vector<KeyPress>{KeyPress{k.code, 0}})) << k.name;
  }
  EXPECT_EQ(special_key_entry('a'), nullptr);
  // A code past the last one falls back to the entry of "other" instead of reading beyond the
  // table.
  EXPECT_EQ(special_key_entry(kKeyOther + 7)->code, kKeyOther);
  EXPECT_EQ(special_key_onscreen(""), nullptr);
  EXPECT_EQ(special_key_of_virtual_key(0), nullptr);
}

// Kind 0 takes the code point, with a surrogate and a value above U+10FFFF as the failing edges.
// The special kinds ignore the code point, which is why kind 1 with 'a' is still Space, and kinds
// outside the table, such as 11 and -1, give "other".
TEST(KeyTable, KeyKindsOfTheCInterface) {
  struct Case {
    int32_t kind;
    uint32_t code_point;
    KeyCode key;
  } cases[] = {
      {0, 'a', 'a'},        {0, 0x0995, 0x0995},     {0, 0xD800, kKeyOther}, {0, 0x110000, kKeyOther},
      {1, 'a', kKeySpace},  {3, 0, kKeyBackspace},   {9, 0, kKeyRight},      {10, 0, kKeyOther},
      {11, 0, kKeyOther},   {-1, 'a', kKeyOther},
  };
  for (const Case& c : cases) EXPECT_EQ(key_code_of_kind(c.kind, c.code_point), c.key) << c.kind;
}

// No virtual key and no typed character may occur twice. With 47 keys of two characters each, that
// leaves exactly one place for each of the 94 characters from 0x21 to 0x7E.
TEST(KeyTable, EveryPrintableAsciiCharacterHasOneTypingKey) {
  std::set<uint16_t> virtual_keys;
  std::set<char> typed;
  for (const TypingKey& k : typing_keys()) {
    EXPECT_TRUE(virtual_keys.insert(k.virtual_key).second) << k.name;
    EXPECT_EQ(typing_key_of_virtual_key(k.virtual_key), &k) << k.name;
    EXPECT_TRUE(typed.insert(k.normal).second) << k.name;
    EXPECT_TRUE(typed.insert(k.shifted).second) << k.name;
  }
  for (char32_t ch = 0x21; ch <= 0x7E; ++ch) {
    const auto key = key_for_char(ch);
    // Stops the test before the empty optional would be dereferenced below.
    ASSERT_TRUE(key) << char(ch);
    EXPECT_EQ(ch, static_cast<char32_t>(key->shifted ? key->key->shifted : key->key->normal));
  }
  EXPECT_EQ(typing_key_of_virtual_key('Q')->name, "Q");
  EXPECT_EQ(typing_key_of_virtual_key(0xC0)->name, "OEM3");
}

TEST(KeyForChar, EveryPrintableAsciiCharacterHasAKeyAndNothingElseDoes) {
  struct Case {
    char32_t ch;
    const char* name;
    bool shifted;
  } cases[] = {{'a', "A", false}, {'Z', "Z", true},      {'7', "7", false},      {'&', "7", true},
               {')', "0", true},  {'`', "OEM3", false},  {'~', "OEM3", true},    {'|', "OEM5", true},
               {'"', "OEM7", true}, {'<', "COMMA", true}, {'.', "PERIOD", false}, {'?', "OEM2", true},
               {'_', "MINUS", true}, {'+', "PLUS", true}, {'{', "OEM4", true},   {']', "OEM6", false}};
  for (const Case& c : cases) {
    auto k = key_for_char(c.ch);
    ASSERT_TRUE(k) << char(c.ch);
    EXPECT_EQ(k->key->name, c.name) << char(c.ch);
    EXPECT_EQ(k->shifted, c.shifted) << char(c.ch);
  }
  for (char32_t ch = 0x21; ch <= 0x7E; ++ch) EXPECT_TRUE(key_for_char(ch)) << char(ch);
  // U+0128 has the low byte 0x28, which is '(', so a lookup that cut the character down to one
  // byte would wrongly find a key for it.
  for (char32_t ch : {U' ', U'\t', U'\x7F', U'\u0128', U'ক', U'\u00A0'}) {
    EXPECT_FALSE(key_for_char(ch)) << static_cast<uint32_t>(ch);
  }
}

TEST(KeyNames, ReadAndWriteTokens) {
  // The tokens cover a bare capital, which gains Shift, a named key with a modifier, two modifiers
  // at once, plus as the key itself, a character outside ASCII and the BS alias.
  auto keys = parse_keys("a K {Space} {Shift+Tab} {Ctrl+v} {AltGr+Alt+x} {Ctrl++} ক {BS}");
  ASSERT_TRUE(keys.ok());
  const std::vector<KeyPress> want = {
      {'a', 0},           {'K', kShift},  {kKeySpace, 0},           {kKeyTab, kShift},
      {'v', kCtrl},       {'x', kAltGr | kAltOrWin}, {'+', kCtrl}, {U'\u0995', 0},
      {kKeyBackspace, 0}};
  EXPECT_EQ(*keys, want);
  // Each key is written and read alone, so a failure names the key whose text does not come back
  // the same.
  for (const KeyPress& key : want) {
    auto again = parse_keys(key_text(key));
    ASSERT_TRUE(again.ok()) << key_text(key);
    EXPECT_EQ(again->front(), key) << key_text(key);
  }
  EXPECT_EQ(parse_keys("ami")->size(), 3u);
  // The message gives both the part that failed and the whole token, so it can be found in a long
  // script.
  EXPECT_EQ(parse_keys("{Hyper+a}").error().detail, "unknown modifier \"Hyper\" in {Hyper+a}");
  EXPECT_EQ(parse_keys("{Spcae}").error().detail, "unknown key \"Spcae\" in {Spcae}");
}

}  // namespace
}  // namespace kiv::core
