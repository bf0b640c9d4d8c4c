/*
 * Hands the picture to the shared bitmap builder, naming its bytes as RGBA.
 */
#include "app/src/clipboard/picture.h"

#include "ui/src/dib.h"

namespace kiv::app {

core::Result<std::string> dibv5_from_rgba(const RgbaImage& image) {
  return ui::dibv5_bitmap(image.width, image.height, image.pixels, ui::PixelOrder::kRgba);
}

}  // namespace kiv::app
