#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "candidate/src/testing/picture_difference.h"
#include "candidate/tools/snapshot_backend.h"
#include "candidate/tools/snapshot_cases.h"
#include "core/src/base/file_io.h"
#include "core/src/testing/scratch_folder.h"
#include "ui/src/image.h"
#include "ui/src/testing/recording_renderer.h"
#include "ui/src/testing/scenes.h"

namespace kiv::candidate {
namespace {

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The scenes of every style with the fake text engine, as kiv-snapshots
// writes them (OUT_DIR/scenes/STYLE.txt, which replaces a golden after a
// person has looked at the pictures).
TEST(SnapshotGoldenTest, ScenesOfEveryStyle) {
  ui::FakeTextEngine text;
  ui::testing::TableGlyphSource glyphs;
  ui::Canvas canvas(std::make_unique<ui::testing::RecordingRenderer>(), text, glyphs);
  for (size_t i = 0; i < std::size(kStyleNames); ++i) {
    const std::string golden = std::string(KIV_TESTDATA_DIR) + "/scenes/" + kStyleNames[i] + ".txt";
    EXPECT_EQ(style_scenes(canvas, StyleTag(i)), read(golden)) << golden;
  }
}

// The fake text engine, remembering every text laid out.
class TextsLaidOut final : public ui::TextEngine {
 public:
  std::optional<ui::LaidOutText> layout(std::string_view text, const ui::Font& font) override {
    texts.insert(std::string(text));
    return fake_.layout(text, font);
  }
  std::set<std::string> texts;

 private:
  ui::FakeTextEngine fake_;
};

// A one-pixel frame for every emoji and picture but the art files named.
class ArtWithout final : public ui::GlyphRenderer {
 public:
  explicit ArtWithout(std::string missing) : missing_(std::move(missing)) {}
  std::vector<ui::ImageFrame> render(std::string_view key, std::uint32_t) override {
    if (key.find(missing_) != std::string_view::npos) return {};
    return {ui::ImageFrame{1, 1, {0, 0, 0, 255}}};
  }

 private:
  std::string missing_;
};

// Every picture of kiv-snapshots shown with the fake text engine and every
// emoji and picture drawn but the art files whose names hold `missing_art`:
// the pictures' names, what the window could not draw and the texts laid out.
struct Showings {
  std::vector<std::string> names;
  std::vector<std::string> missing;
  std::set<std::string> texts;
};

Showings show_all(const std::string& missing_art) {
  TextsLaidOut text;
  ArtWithout glyphs(missing_art);
  Showings out;
  const SnapshotDrawing drawing{text, glyphs, [] { return std::make_unique<ui::testing::RecordingRenderer>(); }};
  out.missing = show_snapshots(drawing, "/nonexistent",
                               [&](const SnapshotShown& shown) { out.names.push_back(shown.name); });
  out.texts = std::move(text.texts);
  EXPECT_EQ(out.names.size(), 120u);
  return out;
}

// The panel's sections are the typed word's, as the text service finds
// them: the titles name the word, the GIFs tab has the word's GIF.
TEST(SnapshotPictures, PanelSectionsAreTheWordsAsTheWindowShowsThem) {
  const Showings shown = show_all("no such file");
  EXPECT_TRUE(shown.missing.empty());
  EXPECT_TRUE(shown.texts.count("FOR \u09AD\u09BE\u09B2\u09CB\u09AC\u09BE\u09B8\u09BF"));
  EXPECT_FALSE(shown.texts.count("FOR "));
}

// A picture the window cannot draw is named with the snapshot it belongs
// to, never saved silently as an empty cell.
TEST(SnapshotPictures, NameWhatCouldNotBeDrawn) {
  const Showings shown = show_all("gif-hearts.gif");
  ASSERT_FALSE(shown.missing.empty());
  const auto named = [&](const std::string& prefix) {
    return std::any_of(shown.missing.begin(), shown.missing.end(), [&](const std::string& m) {
      return m.starts_with(prefix) && m.find("gif-hearts.gif") != std::string::npos;
    });
  };
  EXPECT_TRUE(named("guided-light-strip@1x.png: "));
  EXPECT_TRUE(named("panel-gifs-dark@2x.png: "));
  for (const std::string& m : shown.missing) EXPECT_NE(m.find("gif-hearts.gif"), std::string::npos) << m;
}

// How far a picture may lie from its golden at the golden's grain, where
// font hinting and anti-aliasing no longer show but an empty sticker cell,
// a missing GIF, a lost section title or a moved row do.
struct PictureBound {
  double size;         // the share by which a side may differ
  double mean;         // levels of 255
  double far_share;    // of the coarse pixels, more than 48 levels off
  double detail_kept;  // of the golden's detail, at least
};
#ifdef _WIN32
// Direct2D and DirectWrite with the prefix's faces beside cairo and pango
// with the same faces: other glyph advances move text by a pixel or two and
// make the windows a little wider or narrower (laid over their twins edge
// to edge); under wine, whose DirectWrite shapes no Bengali, the words come
// out wider, vowel signs stand on their own and the emoji face has no
// colour. What it still catches: a window of the wrong shape or size, text
// or pictures missing, a wrong theme.
constexpr PictureBound kBound{0.12, 30.0, 0.3, 0.5};
#else
constexpr PictureBound kBound{0, 1.5, 0.01, 0.97};
#endif

// Every picture of kiv-snapshots drawn with this platform's drawing, at the
// goldens' grain, against testdata/pictures (drawn with cairo and pango and
// looked at; kiv-snapshots OUT_DIR writes new ones in OUT_DIR/goldens). A
// picture that is off is kept beside its golden in the scratch folder for
// a person to open.
TEST(SnapshotPictures, MatchTheirGoldens) {
  const std::filesystem::path dir = core::testing::scratch_folder();
  auto backend = snapshot_backend(dir);
  ASSERT_TRUE(backend) << backend.error().detail;
  const core::Status art = install_snapshot_art(*backend, core::path_from_utf8(KIV_ART_DIR), dir);
  ASSERT_TRUE(art.ok()) << art.error().detail;
  size_t compared = 0;
  const std::vector<std::string> missing = show_snapshots(backend->drawing(), dir, [&](const SnapshotShown& shown) {
    const ui::ImageFrame picture = coarse_picture(shown.screen.composed(shown.screen.window_of(shown.popup)),
                                                  shown.name);
    const std::filesystem::path golden_path =
        core::path_from_utf8(std::string(KIV_TESTDATA_DIR) + "/pictures/" + shown.name);
    const auto golden = ui::decode_image(golden_path, {});
    ASSERT_TRUE(golden && golden->size() == 1) << shown.name << ": no golden";
    const ui::ImageFrame& want = golden->front();
    const auto near = [](std::uint32_t got, std::uint32_t wanted) {
      return std::abs(double(got) - double(wanted)) <= kBound.size * double(wanted);
    };
    const bool sized = near(picture.width, want.width) && near(picture.height, want.height);
    const ui::ImageFrame laid = testing::nearest_resized(picture, want.width, want.height);
    const testing::PictureDifference d = testing::picture_difference(want, laid);
    const double kept = testing::detail_kept(want, laid);
    ++compared;
    if (std::getenv("KIV_PICTURE_FIGURES")) {
      std::printf("%s %.2f %.3f %.3f %d\n", shown.name.c_str(), d.mean, d.far_share, kept, int(sized));
    }
    if (sized && d.mean <= kBound.mean && d.far_share <= kBound.far_share && kept >= kBound.detail_kept) return;
    ADD_FAILURE() << shown.name << ": " << picture.width << " x " << picture.height << " beside " << want.width
                  << " x " << want.height << ", mean " << d.mean << " levels, " << d.far_share * 100
                  << "% far off, " << kept * 100 << "% of the detail; both in " << core::path_to_utf8(dir);
    (void)ui::write_png(dir / ("drawn-" + shown.name), picture);
    (void)ui::write_png(dir / ("golden-" + shown.name), want);
  });
  EXPECT_EQ(compared, 120u);
  EXPECT_TRUE(missing.empty()) << missing.front();
}

}  // namespace
}  // namespace kiv::candidate
