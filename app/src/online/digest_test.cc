/*
 * Pins the SHA-256, SHA-1 and base64url helpers to fixed pairs of input and output, so a change in
 * hex case, byte order or alphabet fails a plain comparison. The incremental hasher is held
 * against the one-shot function, and the last test chains digest and encoding.
 */
#include "app/src/online/digest.h"

#include <gtest/gtest.h>

namespace kiv::app {
namespace {

TEST(DigestTest, Sha256HexOfKnownTexts) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(DigestTest, Sha1OfKnownTexts) {
  EXPECT_EQ(hex_lower(sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(hex_lower(sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(DigestTest, PiecesGiveTheWholeDigest) {
  Sha256 digest;
  digest.update(std::string_view("a"));
  // An empty piece between two others must leave the running state as it was.
  digest.update(std::string_view(""));
  digest.update(std::string_view("bc"));
  EXPECT_EQ(hex_lower(digest.finish()), sha256_hex("abc"));
}

TEST(DigestTest, Base64UrlWithoutPadding) {
  // Lengths one to four leave one, two, no and again one byte over, so "f" gives two characters
  // and "foob" six. The three high bytes split into the 6-bit values 62, 63, 62, 63, the two
  // places where the URL alphabet has - and _.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"foob", "Zm9vYg"},
      {"\xfb\xff\xbf", "-_-_"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(base64url(in), out) << in;
}

TEST(DigestTest, ChallengeOfAVerifier) {
  // The sign-in challenge: base64url of the verifier's SHA-256 (RFC 7636's
  // own example).
  EXPECT_EQ(base64url(sha256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

}  // namespace
}  // namespace kiv::app
