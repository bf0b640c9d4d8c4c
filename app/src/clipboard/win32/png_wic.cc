// The PNG form on Windows: the drawing's encoder, the Windows Imaging
// Component's, over the straight RGBA pixels.
#include <span>

#include "app/src/clipboard/picture.h"
#include "ui/src/win32/wic_png.h"

namespace kiv::app {

core::Result<std::string> png_from_rgba(const RgbaImage& image) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.pixels.data());
  return ui::wic_png(std::span<const std::uint8_t>(bytes, image.pixels.size()), image.width, image.height,
                     ui::ChannelOrder::kRgba);
}

}  // namespace kiv::app
