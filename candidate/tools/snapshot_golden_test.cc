#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "candidate/tools/snapshot_cases.h"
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

}  // namespace
}  // namespace kiv::candidate
