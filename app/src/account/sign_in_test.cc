/*
 * Pins down how a returning link is read and matched, and what a fresh record and start address
 * look like. The tables feed form_value and check_link directly, with records built by hand and
 * times as plain numbers, so no file or clock is involved. The last test replaces the random
 * source with a counter to make the tokens repeatable.
 */
#include "app/src/account/sign_in.h"

#include <gtest/gtest.h>

#include "app/src/online/digest.h"

namespace kiv::app {
namespace {

TEST(SignInTest, FormValuesAsHtmlFormsDecodeThem) {
  struct Case {
    std::string_view query, name;
    std::optional<std::string> value;
  };
  // %FF alone is not UTF-8 and becomes U+FFFD, while the three escapes after it join into U+0995.
  // Broken escapes such as "%zz" stay as text, and a bare "code" is found with an empty value,
  // unlike a missing one.
  const Case cases[] = {
      {"state=s&code=a+b%21", "code", "a b!"},
      {"code=first&code=second", "code", "first"},
      {"&&code=x&", "code", "x"},
      {"code", "code", ""},
      {"code=", "code", ""},
      {"co%64e=x", "code", "x"},
      {"Code=x", "code", std::nullopt},
      {"code=%FF%e0%A6%95", "code", "\uFFFD\u0995"},
      {"code=%zz%4", "code", "%zz%4"},
      {"code=a=b", "code", "a=b"},
      {"", "code", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(form_value(c.query, c.name), c.value) << c.query;
}

TEST(SignInTest, LinkQueryOfAnAbsoluteUrl) {
  EXPECT_EQ(link_query("kiv://signed-in?code=c&state=s#top"), "code=c&state=s");
  EXPECT_EQ(link_query("kiv://signed-in/path?x"), "x");
  EXPECT_EQ(link_query("kiv://signed-in"), "");
  // The line break inside the name is dropped as well as the outer blanks, so "co\nde" reads as
  // "code".
  EXPECT_EQ(link_query(" kiv://signed-in?co\nde=c\t "), "code=c");
  // 99999 has only five digits and passes the length test; the limit of 65535 is what refuses it.
  EXPECT_EQ(link_query("kiv://signed-in:99999?code=c"), std::nullopt);
  EXPECT_EQ(link_query("kiv://signed in?code=c"), std::nullopt);
  EXPECT_EQ(link_query("kiv://signed-in:x?code=c"), std::nullopt);
  EXPECT_EQ(link_query("signed-in?code=c"), std::nullopt);
}

TEST(SignInTest, LinkAndRecordMustGoTogether) {
  const Pending pending{"verifier", "st", 1000};
  struct Case {
    std::string link;
    std::optional<Pending> record;
    uint64_t now;
    bool accepted;
  };
  // The record is from second 1000, so 2800 is the last accepted time and 2801 the first refused.
  // The other rows change one part of the link or record each.
  const Case cases[] = {
      {"kiv://signed-in?state=st&code=c", pending, 1000 + 1800, true},
      {"kiv://signed-in?state=st&code=c", pending, 1000 + 1801, false},
      {"kiv://signed-in?state=st&code=c", pending, 10, true},  // written in the future
      {"kiv://signed-in?state=st&code=", pending, 1000, true},
      {"kiv://signed-in?state=ST&code=c", pending, 1000, false},
      {"kiv://signed-in?state=st", pending, 1000, false},
      {"kiv://signed-in?code=c", pending, 1000, false},
      {"kiv://signed-in?state=st&code=c", std::nullopt, 1000, false},
      {"kiv://signed-in:99999?state=st&code=c", pending, 1000, false},
  };
  for (const Case& c : cases) {
    // The marker shows that a refusal leaves the output alone.
    std::string code = "untouched";
    const std::optional<std::string_view> failure = check_link(c.link, c.record, c.now, code);
    EXPECT_EQ(!failure, c.accepted) << c.link << " at " << c.now;
    if (failure) {
      EXPECT_EQ(*failure, kExpiredLink);
      EXPECT_EQ(code, "untouched");
    }
  }
}

TEST(SignInTest, TokensChallengeAndStartAddress) {
  class Counting final : public RandomSource {
   public:
    bool fill(std::span<uint8_t> bytes) override {
      for (uint8_t& b : bytes) b = next_++;
      return true;
    }
    // Starting at 0xF0 brings both special digits into the verifier: the group F9 FA FB begins
    // with six bits worth 62, "-", and FC FD FE with 63, "_".
    uint8_t next_ = 0xF0;
  } random;
  const std::optional<Pending> pending = new_pending(random, 42);
  ASSERT_TRUE(pending);
  // 32 bytes are 256 bits, which take 43 digits of six bits; the 16 bytes of the state are 128
  // bits and take 22.
  EXPECT_EQ(pending->verifier.size(), 43u);
  EXPECT_EQ(pending->state.size(), 22u);
  EXPECT_EQ(pending->verifier.find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  EXPECT_EQ(pending->at, 42u);
  // RFC 7636's example pair.
  EXPECT_EQ(challenge_for("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  EXPECT_EQ(start_address("https://s.example", "ch", "st", false), "https://s.example/api/kiv/start?challenge=ch&state=st");
  EXPECT_EQ(start_address("https://s.example/", "ch", "st", true),
            "https://s.example//api/kiv/start?challenge=ch&state=st&mode=signup");
}

}  // namespace
}  // namespace kiv::app
