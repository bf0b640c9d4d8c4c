// The shadow of every picture kiv-snapshots draws, as the windows lay it
// under frame after frame, beside the float shadow they drew before and
// beside a shadow made from scratch.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "candidate/tools/snapshot_backend.h"
#include "candidate/tools/snapshot_cases.h"
#include "core/src/base/file_io.h"
#include "core/src/testing/scratch_folder.h"
#include "ui/src/palette.h"
#include "ui/src/shadow.h"
#include "ui/src/testing/reference_shadow.h"

namespace kiv::candidate {
namespace {

TEST(ShadowPictures, StayWithinTwoLevelsOfTheFloatShadowInShadowPixelsOnly) {
  const std::filesystem::path install = core::testing::scratch_folder();
  auto backend = snapshot_backend(install);
  ASSERT_TRUE(backend) << backend.error().detail;
  ASSERT_TRUE(install_snapshot_art(*backend, core::path_from_utf8(KIV_ART_DIR), install).ok());
  int pictures = 0;
  show_snapshots(backend->drawing(), install, [&](const SnapshotShown& shown) {
    auto window = shown.popups.slot(shown.popup).write();
    ASSERT_TRUE(window && (*window)->canvas) << shown.name;
    ui::Canvas& canvas = *(*window)->canvas;
    const ui::PixelView px = canvas.renderer().pixels();
    const ui::ShadowCache& kept = canvas.software().shadow;
    ASSERT_TRUE(kept.valid && kept.width == px.width && kept.height == px.height) << shown.name;
    const size_t count = size_t(px.width) * size_t(px.height);
    const std::vector<std::uint8_t> drawn(px.data, px.data + count * 4);
    // The content: the shadow changed only the alpha bytes, and the kept
    // ones are the content's.
    std::vector<std::uint8_t> content = drawn;
    for (size_t i = 0; i < count; ++i) content[4 * i + 3] = kept.alpha[i];
    const float opacity = ui::palette_for_theme(shown.name.find("-dark") != std::string::npos).shadow_strength;
    const std::int32_t offset = ui::shadow_offset(canvas.dpi_scale());

    std::vector<std::uint8_t> old = content;
    ui::testing::reference_drop_shadow({old.data(), px.width, px.height}, kept.radius, offset, opacity);
    const ui::testing::ShadowDifference d = ui::testing::shadow_difference(content, old, drawn);
    EXPECT_LE(d.largest, 2) << shown.name;
    EXPECT_TRUE(d.only_shadow_alpha) << shown.name;

    std::vector<std::uint8_t> fresh = content;
    ui::ShadowCache scratch;
    ui::shadow_whole_surface(scratch, {fresh.data(), px.width, px.height}, kept.radius, offset, opacity);
    EXPECT_EQ(fresh, drawn) << shown.name;
    ++pictures;
  });
  EXPECT_EQ(pictures, 120);
  std::filesystem::remove_all(install);
}

}  // namespace
}  // namespace kiv::candidate
