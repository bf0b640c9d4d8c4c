/*
 * Checks how font bytes become faces: which name is chosen, which letters a face covers, and what
 * damaged input gives. Fonts are built in memory by the testing writer from a FaceSpec, sometimes
 * patched byte by byte, then handed to parse_font_faces for finished faces or to parse_face for
 * the names and glyph lookups of one face. The closing tests write files for read_font_faces and
 * try is_font_file on paths alone.
 */
#include "app/src/fonts/font_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/src/fonts/font_faces.h"
#include "app/src/testing/font_writer.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;
using testing::CharMapSpec;
using testing::FaceSpec;
using testing::named_face;
using testing::raw_name;
using testing::windows_name;

std::vector<FontFace> faces_of(const std::vector<std::uint8_t>& bytes) { return parse_font_faces(bytes); }

std::optional<FontFace> only_face(const FaceSpec& spec) {
  const std::vector<FontFace> faces = faces_of(testing::font_bytes(spec));
  if (faces.empty()) return std::nullopt;
  EXPECT_EQ(faces.size(), 1u);
  return faces.front();
}

// Replaces the whole name list, so the family "unused" is not in the font and the given records
// alone decide the result.
FaceSpec with_names(std::vector<testing::NameSpec> names) {
  FaceSpec face = named_face("unused");
  face.names = std::move(names);
  return face;
}

// Name ID 16 goes before ID 1, and within an ID an English record goes before another language.
// Once an ID has an English record, that one decides: when it is blank, the Bangla record of ID 16
// is passed over too and ID 1 gives "Legacy".
TEST(FaceName, ChoosesTheFirstUsableRecordByIdAndLanguage) {
  // "Odd" is 6 bytes in UTF-16, so the extra byte makes 7, which is no whole number of 16-bit
  // units.
  const std::string odd = windows_name(16, "Odd").bytes + "x";
  // The length 4 is given because the second byte is zero and would end a C string. The units are
  // D800, a high surrogate, and 0041, which is no low surrogate to complete it.
  const std::string lone_surrogate = std::string("\xD8\x00\x00\x41", 4);
  struct Case {
    const char* what;
    std::vector<testing::NameSpec> names;
    std::optional<std::string> family;
  } cases[] = {
      {"typographic family first", {windows_name(1, "Legacy"), windows_name(16, "Typo")}, "Typo"},
      {"English before another language",
       {windows_name(16, "Bangla", 0x0445), windows_name(16, "English")}, "English"},
      {"any language without English", {windows_name(16, "Bangla", 0x0445), windows_name(1, "Legacy")}, "Bangla"},
      {"blank English moves on to the next ID",
       {windows_name(16, "Bangla", 0x0445), windows_name(16, " \u00A0\u2003"), windows_name(1, "Legacy")},
       "Legacy"},
      {"odd-length English moves on", {raw_name(3, 1, 16, odd), windows_name(1, "Legacy")}, "Legacy"},
      {"lone surrogate moves on", {raw_name(3, 1, 16, lone_surrogate), windows_name(1, "Legacy")}, "Legacy"},
      {"kept untrimmed", {windows_name(1, " Spaced ")}, " Spaced "},
      {"surrogate pairs decode", {windows_name(1, "A\U0001F600")}, "A\U0001F600"},
      {"Unicode platform", {raw_name(0, 3, 1, windows_name(1, "Uni").bytes)}, "Uni"},
      {"Windows symbol encoding", {raw_name(3, 0, 1, windows_name(1, "Sym").bytes)}, "Sym"},
      {"Macintosh never", {raw_name(1, 0, 1, "Mac", 0)}, std::nullopt},
      {"Windows UCS-4 never", {raw_name(3, 10, 1, windows_name(1, "Full").bytes)}, std::nullopt},
      {"Macintosh first, Windows later", {raw_name(1, 0, 16, "Mac", 0), windows_name(1, "Win")}, "Win"},
      {"nothing usable", {windows_name(2, "Regular")}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<FontFace> face = only_face(with_names(c.names));
    EXPECT_EQ(face ? std::optional(face->family) : std::nullopt, c.family) << c.what;
  }
}

TEST(FaceName, FullNameFallsBackToTheFamily) {
  EXPECT_EQ(only_face(named_face("Fam", "Fam Bold"))->full_name, "Fam Bold");
  EXPECT_EQ(only_face(named_face("Fam"))->full_name, "Fam");
}

TEST(CharacterMaps, BanglaCoverageNeedsKaAndAaInAUnicodeMap) {
  auto face_with = [](std::vector<CharMapSpec> maps) {
    FaceSpec face = named_face("F");
    face.maps = std::move(maps);
    return only_face(face)->covers_bangla;
  };
  const testing::Segment ka{0x0995, 0x0995, 7};
  const testing::Segment aa{0x09BE, 0x09BE, 8};
  EXPECT_TRUE(face_with({{3, 1, 4, {ka, aa}}}));
  // KA is 5 places into the segment and AA is 46, so they get glyphs 25 and 66 although neither is
  // an end of it.
  EXPECT_TRUE(face_with({{3, 1, 4, {{0x0990, 0x09C0, 20, true}}}})) << "through the glyph array";
  EXPECT_TRUE(face_with({{3, 10, 12, {ka, aa}}})) << "format 12";
  EXPECT_TRUE(face_with({{0, 3, 4, {ka, aa}}})) << "Unicode platform";
  EXPECT_TRUE(face_with({{3, 1, 4, {ka}}, {3, 10, 12, {aa}}})) << "across two maps";
  EXPECT_FALSE(face_with({{3, 1, 4, {ka}}})) << "no AA";
  EXPECT_FALSE(face_with({{3, 1, 4, {aa}}})) << "no KA";
  EXPECT_FALSE(face_with({{3, 0, 4, {ka, aa}}})) << "symbol map";
  EXPECT_FALSE(face_with({{1, 0, 4, {ka, aa}}})) << "Macintosh map";
  // Glyph 0 is the missing glyph in OpenType, so a segment that leads to it counts as no coverage.
  EXPECT_FALSE(face_with({{3, 1, 4, {{0x0995, 0x0995, 0}, aa}}})) << "KA maps to glyph 0";
  EXPECT_FALSE(face_with({{3, 1, 6, {ka, aa}}})) << "format 6 is not read";
}

TEST(CharacterMaps, LooksUpBothFormats) {
  FaceSpec spec = named_face("F");
  // The ranges are disjoint, so each expected glyph shows which segment answered: 'c' is 100 + 2,
  // '5' is 200 + 5 through the glyph array, and U+1F601 is 300 + 1 from format 12, as format 4
  // holds 16-bit code points only.
  spec.maps = {{3, 1, 4, {{U'a', U'z', 100}, {U'0', U'9', 200, true}}}, {3, 10, 12, {{0x1F600, 0x1F64F, 300}}}};
  const std::vector<std::uint8_t> bytes = testing::font_bytes(spec);
  const std::optional<ParsedFace> face = parse_face(bytes, 0);
  ASSERT_TRUE(face);
  EXPECT_EQ(face->glyph(U'a'), 100u);
  EXPECT_EQ(face->glyph(U'c'), 102u);
  EXPECT_EQ(face->glyph(U'5'), 205u);
  EXPECT_EQ(face->glyph(0x1F601), 301u);
  EXPECT_EQ(face->glyph(U'A'), 0u);
  EXPECT_EQ(face->glyph(0x10FFFF), 0u);
}

TEST(FontFaces, VariableWithAVariationsTable) {
  FaceSpec spec = named_face("Var");
  EXPECT_FALSE(only_face(spec)->variable);
  spec.fvar = true;
  EXPECT_TRUE(only_face(spec)->variable);
  spec.version = 0x4F54544F;  // "OTTO"
  EXPECT_TRUE(only_face(spec)->variable);
  spec.version = 0x774F4646;  // "wOFF": not read
  EXPECT_FALSE(only_face(spec));
}

TEST(FontFaces, CollectionsGiveTheirFacesInOrder) {
  const std::vector<std::uint8_t> ttc =
      testing::collection_bytes({named_face("One", "One A"), named_face("Two"), named_face("One", "One B")});
  const std::vector<FontFace> faces = faces_of(ttc);
  ASSERT_EQ(faces.size(), 3u);
  EXPECT_EQ(faces[0].full_name, "One A");
  EXPECT_EQ(faces[1].family, "Two");
  EXPECT_EQ(faces[2].full_name, "One B");

  // A face without a family name is passed over, the rest kept.
  FaceSpec nameless = named_face("x");
  nameless.names.clear();
  EXPECT_EQ(faces_of(testing::collection_bytes({nameless, named_face("Two")})).size(), 1u);
}

TEST(FontFaces, CollectionHeadersThatLie) {
  std::vector<std::uint8_t> ttc = testing::collection_bytes({named_face("One"), named_face("Two")});
  auto with_count = [&](std::uint32_t n) {
    std::vector<std::uint8_t> copy = ttc;
    // The face count is the 4 bytes at offset 8, high byte first: the shifts are 24, 16, 8 and 0,
    // so 1 becomes 00 00 00 01.
    for (int i = 0; i < 4; ++i) copy[8 + i] = std::uint8_t(n >> (24 - 8 * i));
    return copy;
  };
  EXPECT_TRUE(faces_of(with_count(0)).empty());
  EXPECT_EQ(faces_of(with_count(1)).size(), 1u);
  // Claiming every index: the offset entries past the data fail, quickly.
  // (The third entry overlaps the first face's directory, which does not
  // parse as one.)
  EXPECT_EQ(faces_of(with_count(0xFFFFFFFF)).size(), 2u);

  // An offset past the data fails that face only.
  std::vector<std::uint8_t> bad_offset = ttc;
  // The offset entries start at 12, right after the count. This sets the high byte of the first
  // one, so its face is claimed to start at 0x7F000000 or beyond.
  bad_offset[12] = 0x7F;
  const std::vector<FontFace> faces = faces_of(bad_offset);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].family, "Two");

  EXPECT_TRUE(faces_of({'t', 't', 'c', 'f', 0, 1, 0, 0}).empty()) << "shorter than its header";
  EXPECT_EQ(claimed_face_count(std::vector<std::uint8_t>{'t', 't', 'c', 'f'}), 1u);
  EXPECT_FALSE(parse_face(testing::font_bytes(named_face("One")), 1)) << "index 1 outside a collection";
}

TEST(FontFaces, EveryTruncationReadsSafely) {
  FaceSpec spec = named_face("Cut", "Cut Regular");
  spec.maps.push_back({3, 10, 12, {{0x0995, 0x09BE, 9}}});
  spec.fvar = true;
  for (const std::vector<std::uint8_t>& whole :
       {testing::font_bytes(spec), testing::collection_bytes({spec, named_face("Other")})}) {
    size_t with_faces = 0;
    for (size_t n = 0; n < whole.size(); ++n) {
      // Each cut gets a vector of its own, so a read past its end leaves the allocation, where a
      // memory checker can see it; a view into the whole font would hide it.
      const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
      with_faces += faces_of(cut).empty() ? 0 : 1;
    }
    // Some cuts may still yield faces; this asks just that at least one does not. The reads in the
    // loop are the main check.
    EXPECT_LT(with_faces, whole.size());
    EXPECT_FALSE(faces_of(whole).empty());
  }
  EXPECT_TRUE(faces_of({}).empty());
}

TEST(FontFaces, NameRecordsOutsideTheTableAreLeftOut) {
  const FaceSpec spec = with_names({windows_name(16, "Far"), windows_name(1, "Near")});
  // Shows that the first record wins while intact, so "Near" below comes from the patch.
  EXPECT_EQ(only_face(spec)->family, "Far");
  std::vector<std::uint8_t> bytes = testing::font_bytes(spec);
  // The first record: (3, 1, 0x0409, 16), 6 bytes at offset 0; its offset
  // is moved far past the table.
  const std::vector<std::uint8_t> record = {0, 3, 0, 1, 4, 9, 0, 16, 0, 6, 0, 0};
  // The 12 bytes are platform, encoding, language, name ID, length and offset, 2 bytes each, high
  // byte first. The patched offset becomes 0xFFF0, or 65520.
  const auto at = std::search(bytes.begin(), bytes.end(), record.begin(), record.end());
  ASSERT_NE(at, bytes.end());
  at[10] = 0xFF;
  at[11] = 0xF0;
  const std::optional<ParsedFace> face = parse_face(bytes, 0);
  ASSERT_TRUE(face);
  EXPECT_EQ(face->names().size(), 1u);
  EXPECT_EQ(faces_of(bytes).at(0).family, "Near");
}

TEST(ReadFontFaces, MissingAndOversizedFilesHaveNoFaces) {
  const fs::path dir = core::testing::scratch_folder();
  const std::vector<std::uint8_t> font = testing::font_bytes(named_face("Big"));
  testing::write_font(dir / "ok.ttf", font);
  EXPECT_EQ(read_font_faces(dir / "ok.ttf").size(), 1u);
  EXPECT_TRUE(read_font_faces(dir / "missing.ttf").empty());

  testing::write_font(dir / "limit.ttf", font);
  // Growing the file adds zero bytes after the font, which do not disturb the parsing. The limit
  // is inclusive: this size is read, one byte more is not.
  fs::resize_file(dir / "limit.ttf", kMaxFontFileSize);
  EXPECT_EQ(read_font_faces(dir / "limit.ttf").size(), 1u);
  fs::resize_file(dir / "limit.ttf", kMaxFontFileSize + 1);
  EXPECT_TRUE(read_font_faces(dir / "limit.ttf").empty());
  fs::remove_all(dir);
}

TEST(IsFontFile, ByTheExtensionInAnyCase) {
  for (const char* yes : {"a.ttf", "a.TTC", "KALPURUSH.TTF", "b.otf", "x.y.Otf", "..ttf"}) {
    EXPECT_TRUE(is_font_file(fs::path("/f") / yes)) << yes;
  }
  // A name whose one dot comes first, as in ".ttf", has no extension in std::filesystem. In the
  // last name the f is written \x66 because a plain f would be read as part of the escape before
  // it.
  for (const char* no : {"a.ttf2", "readme", ".ttf", "..", "a.", "a.woff2", "ttf", "a.t\xFF\x66"}) {
    EXPECT_FALSE(is_font_file(fs::path("/f") / no)) << no;
  }
}

}  // namespace
}  // namespace kiv::app
