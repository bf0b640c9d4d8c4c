#include "core/src/bijoy/bijoy.h"

#include <gtest/gtest.h>

#include "core/src/base/utf.h"
#include "core/src/testing/bijoy_reference.h"
#include "core/src/testing/random_bangla.h"

namespace kiv::core {
namespace {

struct Golden {
  const char* unicode;
  const char* bijoy;
};

const Golden kGolden[] = {
    {"", ""},
    {"abc", "abc"},
    {"Rz", "Ry"},  // the final fixes apply to all text
    {"কো", "†Kv"},
    {"বকো", "e‡Kv"},
    {"কৌ", "†KŠ"},
    {"আমি", "Avwg"},
    {"বাংলা", "evsjv"},
    {"সূর্য", "m~h©"},
    {"কি", "wK"},
    {"কর্মে", "K‡g©"},
    {"র্কি", "wK©"},
    {"র্ক্ষ", "¶©"},
    {"কু", "Kz"},
    {"খু", "Ly"},
    {"রু", "i“"},
    {"প্রু", "cÖ“"},
    {"ক্রু", "µy"},
    {"জু", "Ry"},
    {"ক্ষু", "¶z"},
    {"ষ্ণু", "òz"},
    {"কৃ", "K…"},
    {"গৃ", "M„"},
    {"হৃ", "ü"},
    {"ক্য", "K¨"},
    {"র\u200D্য", "i¨"},
    {"ক্\u200C", "K&"},
    {"ন্তু", "š‘"},
    {"স্ব", "¯^"},
    {"ন্ম", "b¥"},
    {"ঙ্ম", "•g"},
    {"শ্ল", "k−"},
    {"ক্ল", "K¬"},
    {"প্রেম", "†cÖg"},
    {"ভ্র", "å"},
    {"ম্ভ্র", "¤£"},
    {"ত্র", "Î"},
    {"ন্ত্র", "š¿"},
    {"ক্ত্র", "³«"},
    {"দ্গ", "˜M"},
    {"০১২", "012"},
    {"।", "|"},
    // Short texts: no reph with fewer than three characters.
    {"র্", "i"},
    {"র্ক", "K©"},
    {"\u09CD\u09B0", "ª"},
    // Nukta forms, quotes, word breaks before e-kar, unmapped signs.
    {"ড\u09BC য\u09BC", "o q"},
    {"“কে”", "Ò‡KÓ"},
    {"বকে কে\nকে\tকে", "e‡K †K\n†K\t†K"},
    {"ঌ ৠ ঽ", "ঌ ৠ ঽ"},
    {"ক্ষ্ম ক্ষ", "² ¶"},
    // Conjunct glyphs go by table order, not by position: ন্ধ is taken
    // before ম্ন.
    {"ম্ন্ধ", "¤Ü"},
    {"ম্ন", "æ"},
    {"আমি তোমাকে ভালোবাসি।", "Avwg †Zvgv‡K fv‡jvevwm|"},
};

TEST(UnicodeToBijoy, GoldenPairs) {
  for (const Golden& g : kGolden) {
    EXPECT_EQ(unicode_to_bijoy(std::string_view(g.unicode)), g.bijoy) << g.unicode;
  }
}

TEST(UnicodeToBijoy, MalformedUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(unicode_to_bijoy(std::string_view("\xFFকা")), "\uFFFDKv");
}

// The converter rewrites the slow rescanning passes as single scans; the
// literal form must agree everywhere.
TEST(UnicodeToBijoy, AgreesWithTheLiteralPasses) {
  for (const Golden& g : kGolden) {
    const std::u32string in = utf8_to_utf32(g.unicode);
    EXPECT_EQ(utf32_to_utf8(testing::reference_unicode_to_bijoy(in)), g.bijoy) << g.unicode;
  }
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    const size_t length = 1 + seed % 40;
    for (const std::u32string& in : {testing::random_bangla_text(seed, length),
                                     testing::random_bangla_noise(seed, length)}) {
      ASSERT_EQ(unicode_to_bijoy(in), testing::reference_unicode_to_bijoy(in))
          << "seed " << seed << ": " << utf32_to_utf8(in);
    }
  }
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    const std::u32string text = testing::random_bangla_text(seed, 3000);
    ASSERT_EQ(unicode_to_bijoy(text), testing::reference_unicode_to_bijoy(text)) << "seed " << seed;
    const std::u32string noise = testing::random_bangla_noise(seed, 3000);
    ASSERT_EQ(unicode_to_bijoy(noise), testing::reference_unicode_to_bijoy(noise)) << "seed " << seed;
  }
}

}  // namespace
}  // namespace kiv::core
