/*
 * Checks the base64 encoder and decoder in both alphabets, then the input the decoder has to
 * refuse with nullopt. The standard form pads with `=` and the URL form does not, and neither way
 * of decoding takes the other's text.
 */
#include "core/src/base/base64.h"

#include <gtest/gtest.h>

namespace kiv::core {
namespace {

TEST(Base64Test, EncodesBothAlphabets) {
  struct Case {
    std::string_view bytes, standard, url;
  };
  const Case cases[] = {
      {"", "", ""},
      {"f", "Zg==", "Zg"},
      {"fo", "Zm8=", "Zm8"},
      {"foo", "Zm9v", "Zm9v"},
      {"foob", "Zm9vYg==", "Zm9vYg"},
      {std::string_view("\xfb\xff\xbf", 3), "+/+/", "-_-_"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base64_encode(c.bytes, Base64::kStandard), c.standard);
    EXPECT_EQ(base64url(c.bytes), c.url);
    EXPECT_EQ(base64_decode(c.standard), c.bytes);
    EXPECT_EQ(base64_decode(c.url, Base64::kUrl), c.bytes);
  }
}

TEST(Base64Test, RefusesWhatIsNotItsAlphabet) {
  EXPECT_EQ(base64_decode("AAEC/w=="), std::string("\0\1\2\xff", 4));
  // "aGk" and "Zg" lack their padding, "a*k=" has a foreign character and "Z===" leaves one digit,
  // too few bits for a byte.
  for (std::string_view bad : {"aGk", "a*k=", "-_-_", "Zg", "Z==="}) {
    EXPECT_EQ(base64_decode(bad), std::nullopt) << bad;
  }
  for (std::string_view bad : {"+/+/", "Zg==", "Z"}) {
    EXPECT_EQ(base64_decode(bad, Base64::kUrl), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace kiv::core
