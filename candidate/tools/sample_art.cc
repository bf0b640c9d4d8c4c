#include "candidate/tools/sample_art.h"

#include "candidate/tools/snapshot_backend.h"
#include "core/src/base/file_io.h"
#include "ui/src/image.h"

namespace kiv::candidate {

core::Status write_sample_sticker(ui::TextEngine& text, ui::Renderer& r, const std::filesystem::path& path) {
  if (!r.begin_frame(200, 100, 1)) return core::Error::io("no surface for the sticker");
  r.fill_rounded_rect({4, 4, 192, 92}, 24, ui::rgb_hex(0xE5574B));
  ui::Path heart;
  heart.move_to({40, 40});
  heart.quad_to({40, 22}, {56, 22});
  heart.quad_to({70, 22}, {70, 38});
  heart.quad_to({70, 22}, {84, 22});
  heart.quad_to({100, 22}, {100, 40});
  heart.quad_to({100, 58}, {70, 78});
  heart.quad_to({40, 58}, {40, 40});
  heart.close();
  r.fill_path(heart, ui::rgb_hex(0xFFFFFF));
  if (const auto laid = text.layout("ভালো", {ui::kBanglaFamily, 700, 30})) {
    r.draw_text(*laid->layout, {110, 50 - laid->height / 2}, ui::rgb_hex(0xFFFFFF));
  }
  if (!r.end_frame()) return core::Error::io("the sticker could not be drawn");
  const ui::PixelView px = r.pixels();
  if (px.width != 200 || px.height != 100) return core::Error::io("the sticker could not be drawn");
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  return ui::write_png(path, {200, 100, {px.data, px.data + 200 * 100 * 4}});
}

core::Status install_snapshot_art(SnapshotBackend& backend, const std::filesystem::path& build_art,
                                  const std::filesystem::path& install_dir) {
  const std::unique_ptr<ui::Renderer> renderer = backend.make_renderer();
  if (auto status = write_sample_sticker(*backend.text, *renderer, install_dir / "art" / "sticker-love.png");
      !status.ok()) {
    return status;
  }
  std::error_code error;
  std::filesystem::copy(build_art, install_dir / "art",
                        std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive,
                        error);
  if (error) return core::Error::io("the build's art (" + core::path_to_utf8(build_art) + "): " + error.message());
  return {};
}

}  // namespace kiv::candidate
