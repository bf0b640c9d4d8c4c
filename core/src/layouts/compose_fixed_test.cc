#include "core/src/layouts/compose_fixed.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "core/src/base/utf.h"
#include "core/src/layouts/layout_table.h"

namespace kiv::core {
namespace {

constexpr FixedOptions kDefaults{};
constexpr FixedOptions kOldKarOrder{.old_kar_order = true};
constexpr FixedOptions kNoVowelForming{.vowel_forming = false};
constexpr FixedOptions kTraditional{.traditional_kar = true};
constexpr FixedOptions kAllOff{false, false, false, false, false};
constexpr FixedOptions kAllOn{true, true, true, true, true};

// Types each character of `keys` on a built-in layout; every key must have
// a text.
FixedComposition type_keys(std::string_view layout_id, std::u32string_view keys,
                           const FixedOptions& options) {
  FixedComposition state;
  const Layout* layout = layout_table().find(layout_id);
  for (char32_t key : keys) {
    const auto text = layout_output(*layout, key, false);
    EXPECT_TRUE(text) << layout_id << " has no text for " << utf32_to_utf8(std::u32string(1, key));
    if (text) compose_fixed(state, *text, options);
  }
  return state;
}

std::string typed(std::string_view layout_id, std::u32string_view keys, const FixedOptions& options) {
  return type_keys(layout_id, keys, options).marked_text();
}

std::string composed(std::initializer_list<std::string_view> texts, const FixedOptions& options) {
  FixedComposition state;
  for (std::string_view t : texts) compose_fixed(state, t, options);
  return state.marked_text();
}

TEST(ComposeFixed, KeysOnTheBuiltInLayouts) {
  struct Case {
    const char* layout;
    std::u32string keys;
    FixedOptions options;
    std::string want;
  } cases[] = {
      // A kar at the start of a word forms its vowel; the consonant follows.
      {"probhat", U"ak", kDefaults, "আক"},
      {"probhat", U"a", kNoVowelForming, "া"},
      // A kar after a hasanta becomes the vowel whatever the options.
      {"probhat", U"k/a", kDefaults, "কআ"},
      {"probhat", U"k/a", kAllOff, "কআ"},
      {"probhat", U"k/a", kAllOn, "কআ"},
      // A second hasanta types the zero width non-joiner.
      {"probhat", U"k//", kDefaults, "ক্\u200C"},
      {"probhat", U"k//", kOldKarOrder, "ক্\u200C"},
      // Pre-base kars typed before their consonant.
      {"probhat", U"ik", kOldKarOrder, "কি"},
      {"probhat", U"[ka", kOldKarOrder, "কো"},
      {"probhat", U"[k}", kOldKarOrder, "কৌ"},
      {"probhat", U"ik/S", kOldKarOrder, "ক্ষি"},
      {"probhat", U"ia", kOldKarOrder, "ইআ"},
      {"probhat", U"ia", FixedOptions{.vowel_forming = false, .old_kar_order = true}, "া"},
      {"probhat", U"ik", kDefaults, "ইক"},
      // A kar typed after the chandrabindu goes in front of it.
      {"probhat", U"k>a", kDefaults, "কাঁ"},
      {"probhat", U"k>a", kAllOff, "কঁা"},
      {"probhat", U"ku", kTraditional, "ক\u200Cু"},
      {"probhat", U"kw", kTraditional, "ক\u200Cূ"},
      {"probhat", U"ki", kTraditional, "কি"},
      {"probhat", U"Au", FixedOptions{.vowel_forming = false, .traditional_kar = true}, "অু"},
      // Ya-phala after a lone র gets a zero width joiner, after ক্র none.
      {"munir-optima", U"kH", kDefaults, "র\u200D্য"},
      {"munir-optima", U"'aH", kDefaults, "ক্র্য"},
      {"munir-optima", U"'H", kDefaults, "ক্য"},
      // Reph typed after its cluster.
      {"kiv-easy", U"mZ", kDefaults, "র্ম"},
      {"kiv-easy", U"Z", kDefaults, "র্"},
      {"kiv-easy", U"mZ", kAllOff, "মর্"},
      {"kiv-easy", U"kfZ", kDefaults, "র্কি"},
      {"kiv-easy", U"khVfZ", kDefaults, "র্ক্ষি"},
      {"kiv-easy", U"kKZ", kDefaults, "কর্খ"},
      {"kiv-easy", U"kgZ", kDefaults, "র্কা"},
      {"kiv-easy", U"k@Z", kDefaults, "র্কঁ"},
      {"kiv-easy", U"hZ", kDefaults, "্র্"},
      {"kiv-easy", U"GZ", kDefaults, "অর্"},
      {"kiv-easy", U"kGZ", kDefaults, "র্কঅ"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(typed(c.layout, c.keys, c.options), c.want) << c.layout << " " << utf32_to_utf8(c.keys);
  }
}

TEST(ComposeFixed, TextsWithoutAKeyOfTheirOwn) {
  struct Case {
    std::initializer_list<std::string_view> texts;
    FixedOptions options;
    std::string want;
  } cases[] = {
      {{"ক", "া", "ঁ", "র্"}, kDefaults, "র্কাঁ"},
      {{"ক", "্", "ষ", "ি", "ঁ", "র্"}, kDefaults, "র্ক্ষিঁ"},
      {{"ক", "ি", "ক", "ঁ", "র্"}, kDefaults, "কির্কঁ"},
      {{"ঁ", "র্"}, kDefaults, "ঁর্"},
      {{"ক", "\u200C", "র্"}, kDefaults, "ক\u200Cর্"},
      {{"ক", "্", "ৗ"}, kDefaults, "কঔ"},
      {{"ে", "ক", "ৗ"}, kOldKarOrder, "কৌ"},
      {{"ক", "ে", "ৗ"}, kDefaults, "কৌ"},
      {{"ি", "ক", "্য"}, kOldKarOrder, "ক্যি"},
      {{"ি", "ক", "্র"}, kOldKarOrder, "ক্রি"},
      // A held kar waits through a text that ends in a hasanta.
      {{"ি", "ক্"}, kOldKarOrder, "ক্"},
      // ৄ has no vowel form: at a word's start and after a hasanta it adds
      // nothing.
      {{"ৄ"}, kDefaults, ""},
      {{"ক", "্", "ৄ"}, kDefaults, "ক্"},
      {{"ক", "ৄ"}, kDefaults, "কৄ"},
      // Punctuation other than & and ' puts the next kar in vowel position.
      {{"ক", "-", "া"}, kDefaults, "ক-আ"},
      {{"ক", "'", "া"}, kDefaults, "ক'া"},
      {{"ক", "&", "া"}, kDefaults, "ক&া"},
      {{"ক", " ", "া"}, kDefaults, "ক া"},
      {{"ক", "১", "া"}, kDefaults, "ক১া"},
      {{""}, kDefaults, ""},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (std::string_view t : c.texts) joined.append(t).append(" | ");
    EXPECT_EQ(composed(c.texts, c.options), c.want) << joined;
  }
}

TEST(ComposeFixed, HeldKarIsHiddenDroppedByBackspaceAndNotCommitted) {
  FixedComposition state = type_keys("probhat", U"i", kOldKarOrder);
  EXPECT_TRUE(state.open());
  EXPECT_EQ(state.marked_text(), "");
  EXPECT_EQ(state.take_commit(), "");
  EXPECT_FALSE(state.open());

  state = type_keys("probhat", U"ki", kOldKarOrder);
  EXPECT_EQ(state.marked_text(), "ক");
  state.backspace();
  EXPECT_EQ(state.marked_text(), "ক");
  EXPECT_FALSE(state.pending_kar);
  state.backspace();
  EXPECT_FALSE(state.open());
}

TEST(VowelPosition, ByTheLastCharacterOnly) {
  EXPECT_TRUE(vowel_position(U""));
  for (char32_t c : {U'া', U'ৌ', U'অ', U'ৡ', U'!', U'/', U':', U'@', U'[', U'`', U'{', U'~'}) {
    EXPECT_TRUE(vowel_position(std::u32string(U"ক") + c)) << static_cast<uint32_t>(c);
  }
  for (char32_t c : {U'ক', U'্', U'ং', U'&', U'\'', U'0', U' ', U'a', U'\u200C', U'।'}) {
    EXPECT_FALSE(vowel_position(std::u32string(U"া") + c)) << static_cast<uint32_t>(c);
  }
}

TEST(FixedOptions, ComeFromTheSettings) {
  EXPECT_EQ(fixed_options(default_settings()), FixedOptions{});
  Settings s;
  s.fixed_old_kar_order = true;
  s.fixed_vowel_forming = false;
  EXPECT_EQ(fixed_options(s), (FixedOptions{false, true, true, true, false}));
}

}  // namespace
}  // namespace kiv::core
