/*
 * Checks the manifest reader on literal JSON first, then the fetch over https against a local fake
 * site. The fake site serves variants under their own base path, and the fixture's helper turns a
 * variant's name into such a base. Expectations compare whole manifests or single fields, and the
 * site's request log shows which path was really asked for.
 */
#include "app/src/update/update_manifest.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/src/online/web_client.h"
#include "app/src/online/trust.h"
#include "app/src/testing/fake_site/fake_site.h"

namespace kiv::app {
namespace {

// Each row gives a body and whether it must read; only the presence of a manifest is checked here,
// not its fields.
TEST(ReadUpdateManifest, AcceptsAndRefuses) {
  struct Case {
    const char* name;
    const char* body;
    bool reads;
  };
  // The refusals cover the rules one at a time: wrong types, bad version forms, missing members,
  // text around the object and doubled keys. In the last row the first "windows" is complete, yet
  // the second, empty one still makes the document unusable.
  const Case cases[] = {
      {"minimal", R"({"windows":{"version":"0.2.0","download":"d"}})", true},
      {"white space around", " \n{\"windows\":{\"version\":\"0.2\",\"download\":\"d\"}}\t\r\n", true},
      {"unknown keys", R"({"x":1,"windows":{"version":"0.2.0","download":"d","linux":{}}})", true},
      {"version a number", R"({"windows":{"version":0.2,"download":"d"}})", false},
      {"version with a leading zero", R"({"windows":{"version":"0.01","download":"d"}})", false},
      {"five parts", R"({"windows":{"version":"0.2.0.0.1","download":"d"}})", false},
      {"no download", R"({"windows":{"version":"0.2.0"}})", false},
      {"download null", R"({"windows":{"version":"0.2.0","download":null}})", false},
      {"windows not an object", R"({"windows":["0.2.0","d"]})", false},
      {"no windows", R"({"version":"0.2.0","download":"d"})", false},
      {"an array", R"([{"windows":{"version":"0.2.0","download":"d"}}])", false},
      {"trailing text", R"({"windows":{"version":"0.2.0","download":"d"}} x)", false},
      {"ends early", R"({"windows":{"version":"0.2.0","download":"d"})", false},
      {"empty", "", false},
      {"version twice", R"({"windows":{"version":"0.2.0","version":"0.3.0","download":"d"}})", false},
      {"windows twice", R"({"windows":{"version":"0.2.0","download":"d"},"windows":{}})", false},
  };
  // The trace prints the row's name with a failure, since the expectation itself shows just two
  // booleans.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_update_manifest(c.body).has_value(), c.reads);
  }
}

TEST(ReadUpdateManifest, OptionalTextsAndTheDigestsCase) {
  const std::optional<UpdateManifest> full = read_update_manifest(
      R"({"notes":"n","windows":{"version":"0.2.0","download":"d","file":"f","sha256":"ABCdef"}})");
  ASSERT_TRUE(full);
  // The braces follow the order of the struct's fields: version, download, notes, file, sha256.
  // The digest went in as "ABCdef" and is expected in lower case.
  EXPECT_EQ(*full, (UpdateManifest{"0.2.0", "d", "n", "f", "abcdef"}));

  // Notes only inside `windows`, and optional keys that are null or of
  // another type, count as absent.
  const std::optional<UpdateManifest> bare = read_update_manifest(
      R"({"notes":7,"windows":{"version":"0.2.0","download":"d","notes":"inner","file":null,"sha256":[]}})");
  ASSERT_TRUE(bare);
  EXPECT_EQ(*bare, (UpdateManifest{"0.2.0", "d", std::nullopt, std::nullopt, std::nullopt}));
}

class FetchManifestTest : public testing::FakeSiteTest {
 protected:
  std::optional<UpdateManifest> fetch_variant(const std::string& variant) {
    return fetch_manifest_from(web_, timeouts_, site().https_base() + "/update/" + variant);
  }

  // Declared before web_, because members are initialised in declaration order and the reference
  // below is bound to what this pointer owns. The site's own certificate is added to the built-in
  // ones so that the TLS connection to it is accepted.
  std::unique_ptr<WebClient> web_owner_ = system_web_client(std::string(builtin_trust_pem()) + site().certificate_pem(), std::chrono::seconds(5));

  WebClient& web_ = *web_owner_;
  // Time-outs cut to a twentieth let the "slow" variant run into its limit without holding up the
  // test.
  const Timeouts timeouts_ = Timeouts{}.scaled(0.05);
};

TEST_F(FetchManifestTest, TheSitesVariants) {
  const std::optional<UpdateManifest> good =
      fetch_manifest_from(web_, timeouts_, site().https_base());
  ASSERT_TRUE(good);
  EXPECT_EQ(good->version, "0.2.0");
  EXPECT_EQ(good->notes, "Faster suggestions and a new layout.");
  EXPECT_EQ(good->file, site().https_base() + "/files/good/Kiv-Keyboard-Setup-0.2.0.exe");
  ASSERT_TRUE(good->sha256);
  EXPECT_EQ(good->sha256->size(), 64u);
  // The site is asked at its plain base first, so the first logged request shows the manifest path
  // alone.
  EXPECT_EQ(site().requests()[0]["target"], "/kiv-keyboard/latest.json");

  const std::optional<UpdateManifest> upper = fetch_variant("upper-digest");
  ASSERT_TRUE(upper);
  // Equal to the good digest because the reader lower-cases what it receives.
  EXPECT_EQ(upper->sha256, good->sha256);
  EXPECT_EQ(fetch_variant("html"), good);

  const std::optional<UpdateManifest> bare = fetch_variant("no-file");
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->file);
  // If the variant failed to read, value_or would supply the good manifest, which has a digest,
  // and the expectation would fail instead of an empty optional being read. The notes line below
  // works the same way.
  EXPECT_FALSE(fetch_variant("no-sha256").value_or(*good).sha256);
  EXPECT_FALSE(fetch_variant("notes-in-windows").value_or(*good).notes);

  for (const char* nothing :
       {"version-number", "version-0.01", "five-parts", "no-download", "404", "500", "array", "trailing",
        "slow"}) {
    SCOPED_TRACE(nothing);
    EXPECT_FALSE(fetch_variant(nothing));
  }
}

TEST_F(FetchManifestTest, TheBaseIsJoinedAsItStands) {
  // A base ending in a slash gives a doubled slash in the path, which the site does not answer
  // with a manifest. The log proves that nothing tidied the address on the way.
  EXPECT_FALSE(fetch_manifest_from(web_, timeouts_, site().https_base() + "/"));
  ASSERT_EQ(site().requests().size(), 1u);
  EXPECT_EQ(site().requests()[0]["target"], "//kiv-keyboard/latest.json");
  EXPECT_FALSE(fetch_manifest_from(web_, timeouts_, ""));
}

}  // namespace
}  // namespace kiv::app
