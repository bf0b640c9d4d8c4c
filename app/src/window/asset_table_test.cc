/*
 * Tests the path from pack bytes to served asset: parsing, exact lookup with decompression,
 * request fallback and content types. The fixture writes a small pack with write_page_pack and
 * reads it back with from_pack, so most cases exercise both directions of the format. The last
 * test leaves the fixture aside and checks the page embedded in the program, following the links
 * in its entry page back into the table.
 */
#include "app/src/window/asset_table.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/src/testing/page_pack.h"
#include "app/src/window/asset_lookup.h"
#include "app/src/window/page_assets.h"

namespace kiv::app {
namespace {

using testing::brotli;
using testing::test_pack;

// Holds a table with an entry page, a script, a folder page, a large file and one entry whose
// stream is not Brotli. That last entry must not stop the pack from loading, because streams are
// not decoded until they are requested.
class AssetTableTest : public ::testing::Test {
 protected:
  AssetTableTest()
      : pack_(write_page_pack({{"/index.html", brotli("<html>entry</html>")},
                               {"/assets/index-A1.js", brotli("export {};")},
                               {"/fonts/index.html", brotli("fonts page")},
                               {"/bundled/Big.woff2", brotli(std::string(200000, 'x'))},
                               {"/broken.js", "not a brotli stream"}})) {
    core::Result<AssetTable> table = AssetTable::from_pack(pack_);
    // EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
    // After a failure table_ stays empty and the lookups fail in turn.
    EXPECT_TRUE(table.ok());
    if (table) table_ = std::move(*table);
  }

  // The table's spans point into these bytes. Declared before table_, the vector is destroyed
  // after it; it must not be resized or reassigned while the table is in use.
  std::vector<uint8_t> pack_;
  AssetTable table_;
};

TEST_F(AssetTableTest, GetComparesThePathWholeAndDecompressesEachTime) {
  EXPECT_EQ(table_.get("/assets/index-A1.js"), "export {};");
  // 200000 bytes exceed the 4096-byte work buffer, so the output takes at least 49 rounds. The
  // repeat shows that a lookup does not use up the stored stream.
  EXPECT_EQ(table_.get("/bundled/Big.woff2"), std::string(200000, 'x'));
  EXPECT_EQ(table_.get("/bundled/Big.woff2"), std::string(200000, 'x'));
  // Near misses: other letter case, no leading slash, a trailing slash, a bare folder and an empty
  // path. Forgiving some of these is asset_lookup's work, not the table's.
  for (const char* miss : {"/INDEX.HTML", "index.html", "/assets/index-A1.js/", "/assets", ""}) {
    EXPECT_EQ(table_.get(miss), std::nullopt) << miss;
  }
  // A stream that does not decompress gives no asset.
  EXPECT_TRUE(table_.contains("/broken.js"));
  EXPECT_EQ(table_.get("/broken.js"), std::nullopt);
  EXPECT_TRUE(table_.inline_hashes("/index.html").empty());
}

TEST_F(AssetTableTest, BrokenPacksAreRefused) {
  // 8 bytes of magic and 4 of count; being longer than that keeps the offsets changed below inside
  // the pack.
  ASSERT_GT(pack_.size(), 12u);
  const std::vector<uint8_t> truncated(pack_.begin(), pack_.begin() + static_cast<long>(pack_.size() / 2));
  std::vector<uint8_t> trailing = pack_;
  trailing.push_back(0);
  // The pack with one byte changed: of the magic, of the entry count.
  auto changed = [&](size_t at, uint8_t byte) {
    std::vector<uint8_t> out(pack_.begin(), pack_.end());
    std::fill_n(out.begin() + static_cast<long>(at), 1, byte);
    return out;
  };
  const std::vector<uint8_t> bad_magic = changed(0, 'X');
  // Byte 8 is the low byte of the little-endian count, so 5 entries become 255 and the sixth runs
  // past the end.
  const std::vector<uint8_t> huge_count = changed(8, 0xFF);
  const std::vector<std::vector<uint8_t>> packs = {
      truncated, trailing, bad_magic, huge_count, {},
      write_page_pack({{"/a", brotli("1")}, {"/a", brotli("2")}}),
      write_page_pack({{"relative.js", brotli("1")}}),
  };
  // The packs are named values in a vector because the spans given to from_pack must stay valid
  // during the call. The index printed on failure tells which pack was accepted.
  for (size_t i = 0; i < packs.size(); ++i) EXPECT_FALSE(AssetTable::from_pack(packs[i]).ok()) << i;
}

TEST_F(AssetTableTest, RequestsResolveToTheEntryPageWhenNothingElseMatches) {
  // Each row is a request and the table path that must answer it. "%61" decodes to "a", so that
  // request finds the script; "%zz" is no escape, stays as written and falls through to the entry
  // page. "/index" is answered one step earlier, by the ".html" candidate.
  const std::pair<const char*, const char*> cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/settings", "/index.html"},
      {"/assets/missing.js", "/index.html"},
      {"/INDEX.HTML", "/index.html"},
      {"/assets/index-A1.js", "/assets/index-A1.js"},
      {"/%61ssets/index-A1.js", "/assets/index-A1.js"},
      {"/assets/index-A1.js/", "/assets/index-A1.js"},
      {"/fonts", "/fonts/index.html"},
      {"/fonts/", "/fonts/index.html"},
      {"/index", "/index.html"},
      {"/%zz", "/index.html"},
  };
  for (const auto& [request, path] : cases) {
    std::optional<ResolvedAsset> asset = asset_lookup(table_, request);
    // ASSERT stops here, since the next line dereferences the result.
    ASSERT_TRUE(asset) << request;
    EXPECT_EQ(asset->path, path) << request;
  }
  // "%20" becomes a space, while the final "%2" lacks its second digit and stays.
  EXPECT_EQ(decode_request_path("/a%20b%2"), "a b%2");
  EXPECT_EQ(decode_request_path("/%E0%A6%95"), "\xE0\xA6\x95");
  AssetTable empty;
  // Even the last candidate, the entry page, is missing here.
  EXPECT_EQ(asset_lookup(empty, "/"), std::nullopt);
}

TEST(ContentTypeTest, ComesFromTheExtension) {
  // The last two rows get the default type: one has its dot in the folder name, the other differs
  // from ".html" in letter case.
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-A1.js", "text/javascript; charset=utf-8"},
      {"/assets/index-A1.css", "text/css; charset=utf-8"},
      {"/bundled/KivLogo.png", "image/png"},
      {"/bundled/fonts/Tiro.woff2", "font/woff2"},
      {"/bundled/fonts/Tiro.ttf", "font/ttf"},
      {"/bundled.d/README", "application/octet-stream"},
      {"/x.HTML", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

// The page the program carries: the entry page names its script and style
// sheet, and both are in the table; so are the pictures and fonts.
TEST(EmbeddedPageTest, EntryPageAndItsFilesComeFromOneBuild) {
  core::Result<AssetTable> table = embedded_page_assets();
  ASSERT_TRUE(table.ok()) << table.error().detail;
  std::optional<std::string> html = table->get("/index.html");
  ASSERT_TRUE(html);
  EXPECT_NE(html->find("<html lang=\"en\" data-theme=\"light\">"), std::string::npos);
  EXPECT_NE(html->find("<div id=\"app\"></div>"), std::string::npos);
  // Matches a script tag without attributes; the linked script has a src and is counted below.
  EXPECT_EQ(html->find("<script>"), std::string::npos) << "the entry page has no inline script";
  int links = 0;
  for (const std::string attribute : {"src=\"", "href=\""}) {
    // Visits each occurrence of the attribute, resuming one character on, and counts it in
    // `links`.
    for (size_t at = html->find(attribute); at != std::string::npos; at = html->find(attribute, at + 1), ++links) {
      const size_t start = at + attribute.size();
      // The value runs to the closing quote and must be a table path as it stands, so a relative
      // or external link would fail the lookup.
      const std::string path = html->substr(start, html->find('"', start) - start);
      EXPECT_TRUE(table->get(path)) << path;
    }
  }
  EXPECT_EQ(links, 3);  // icon, style sheet, script
  for (const char* path : {"/bundled/KivLogo.png", "/bundled/KivCrown.png", "/bundled/fonts/NotoSansBengali-bengali.woff2",
                           "/bundled/ui-fonts/EBGaramond-latin.woff2"}) {
    EXPECT_TRUE(table->get(path)) << path;
  }
}

}  // namespace
}  // namespace kiv::app
