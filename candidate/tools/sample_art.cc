/*
 * Draws a sample sticker and writes it as a PNG, and rebuilds an art folder from the build's
 * files. The rebuild falls back on the drawing, with a renderer made for it, when the copied files
 * hold no sticker-love.png.
 */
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
  // A failed layout leaves the word out and the sticker is still written. The word is centred on y
  // = 50: a layout 40 high starts at 30.
  if (const auto laid = text.layout("ভালো", {ui::kBanglaFamily, 700, 30})) {
    r.draw_text(*laid->layout, {110, 50 - laid->height / 2}, ui::rgb_hex(0xFFFFFF));
  }
  if (!r.end_frame()) return core::Error::io("the sticker could not be drawn");
  const ui::PixelView px = r.pixels();
  // The copy below reads exactly 200 * 100 * 4 = 80000 bytes, so another size must stop here.
  if (px.width != 200 || px.height != 100) return core::Error::io("the sticker could not be drawn");
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  return ui::write_png(path, {200, 100, {px.data, px.data + 200 * 100 * 4}});
}

// `build_art` must not be `install_dir`/art, which is deleted before `build_art` is read.
core::Status install_snapshot_art(SnapshotBackend& backend, const std::filesystem::path& build_art,
                                  const std::filesystem::path& install_dir) {
  // File by file into a fresh folder: a folder copied onto one that exists,
  // or a file onto one, fails or is skipped on Windows however it is asked
  // to overwrite.
  const std::filesystem::path art = install_dir / "art";
  std::error_code error;
  std::filesystem::remove_all(art, error);
  std::filesystem::create_directories(art, error);
  // Takes only the regular files directly in `build_art`; subfolders are not entered.
  for (std::filesystem::directory_iterator it(build_art, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error)) std::filesystem::copy_file(it->path(), art / it->path().filename(), error);
  }
  // A `build_art` that cannot be opened ends here, with the old art already gone.
  if (error) return core::Error::io("the build's art (" + core::path_to_utf8(build_art) + "): " + error.message());
  // Our sticker where the build drew none of that name.
  if (std::filesystem::exists(art / "sticker-love.png")) return {};
  const std::unique_ptr<ui::Renderer> renderer = backend.make_renderer();
  return write_sample_sticker(*backend.text, *renderer, art / "sticker-love.png");
}

}  // namespace kiv::candidate
