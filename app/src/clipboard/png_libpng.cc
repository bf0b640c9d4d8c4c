// The PNG form on Linux, by libpng's simplified writer into a buffer of the
// largest size the picture can take, so it is encoded once.
#include <png.h>

#include <limits>

#include "app/src/clipboard/picture.h"

namespace kiv::app {

core::Result<std::string> png_from_rgba(const RgbaImage& image) {
  if (image.width == 0 || image.height == 0 || image.width > PNG_UINT_31_MAX ||
      image.height > PNG_UINT_31_MAX ||
      image.width * image.height > std::numeric_limits<png_alloc_size_t>::max() / 8) {
    return core::Error::invalid("the picture has no size a PNG can hold");
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
  std::string out(size, '\0');
  const int written = png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr);
  const std::string message = png.message;
  png_image_free(&png);
  if (!written) return core::Error::invalid("the picture could not be encoded as PNG: " + message);
  out.resize(size);
  return out;
}

}  // namespace kiv::app
