// The Linux image decoder: PNG through libpng's simplified reader, GIF
// through giflib, both reading from a byte span with every read checked
// against its end.
#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cstring>

#include "ui/src/image.h"

namespace kiv::ui {

namespace {

// Both sides are bounded before they are multiplied, so the 64-bit product cannot overflow. Zero
// sides are refused too.
bool fits(std::uint64_t w, std::uint64_t h) {
  return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}

// libpng's reader stops after the pixel data; a file cut short after it but
// before its end chunk is still a cut file.
bool has_end_chunk(std::span<const std::uint8_t> bytes) {
  // Four zero length bytes, then the type. Only presence and room for the checksum are tested:
  // with 11 bytes left from the match, the checksum is cut and the file is refused.
  static constexpr std::uint8_t kEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D'};
  const auto found = std::search(bytes.begin(), bytes.end(), std::begin(kEnd), std::end(kEnd));
  // Length, type and checksum: 12 bytes.
  return found != bytes.end() && bytes.end() - found >= 12;
}

// Reads in two steps: the first call parses the header only, so the size is checked before memory
// is set aside for pixels, and the second call decodes them.
core::Result<std::vector<ImageFrame>> decode_png(std::span<const std::uint8_t> bytes) {
  if (!has_end_chunk(bytes)) return core::Error::invalid("the PNG image is cut short");
  png_image image;
  std::memset(&image, 0, sizeof image);
  // libpng refuses the struct unless its version is set and the rest is zeroed.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    return core::Error::invalid(std::string("not a readable PNG image: ") + image.message);
  }
  if (!fits(image.width, image.height)) {
    png_image_free(&image);
    return core::Error::invalid("the PNG image is too large");
  }
  // Must be set before PNG_IMAGE_SIZE, which works out the buffer size from the format, here four
  // bytes a pixel.
  image.format = PNG_FORMAT_BGRA;
  ImageFrame frame{image.width, image.height, {}};
  frame.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, frame.pixels.data(), 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    return core::Error::invalid("the PNG image is damaged: " + message);
  }
  // libpng delivers straight alpha for this format, while frames hold premultiplied pixels.
  premultiply(frame.pixels);
  std::vector<ImageFrame> frames;
  frames.push_back(std::move(frame));
  return frames;
}

// The read position of one GIF; offset never passes bytes.size(), which keeps the subtraction in
// read_gif_bytes from wrapping.
struct GifReader {
  std::span<const std::uint8_t> bytes;
  size_t offset = 0;
};

// Gives what is left when less than asked remains: 16 wanted with 10 left copies 10. giflib takes
// the short count as a failed read, which is how a cut file is noticed.
int read_gif_bytes(GifFileType* gif, GifByteType* out, int length) {
  auto* reader = static_cast<GifReader*>(gif->UserData);
  const size_t n = std::min(size_t(std::max(length, 0)), reader->bytes.size() - reader->offset);
  std::memcpy(out, reader->bytes.data() + reader->offset, n);
  reader->offset += n;
  return int(n);
}

// Lets unique_ptr close the file on every return path; a closing error is dropped, as the frames
// have been copied by then.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

core::Error gif_error(const char* what) { return core::Error::invalid(std::string("the GIF image ") + what); }

// Decodes the next image into a frame of that image's own size. `transparent` is a colour index,
// or a value that matches no index when the image has none.
core::Result<ImageFrame> read_gif_frame(GifFileType* gif, int transparent) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) return gif_error("has a damaged frame header");
  const GifImageDesc& desc = gif->Image;
  // Negative sizes become 0, which fits() refuses, before they are turned into unsigned numbers.
  if (!fits(std::uint64_t(std::max(desc.Width, 0)), std::uint64_t(std::max(desc.Height, 0)))) {
    return gif_error("has a frame of an impossible size");
  }
  // A frame's own colour table wins over the one shared by the file.
  const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  if (!map || !map->Colors) return gif_error("has no colour table");
  const auto w = std::uint32_t(desc.Width), h = std::uint32_t(desc.Height);
  std::vector<GifPixelType> raster(size_t(w) * h);
  if (desc.Interlace) {
    // Interlaced rows arrive in four passes. For a height of 10 they are 0, 8, then 4, then 2, 6,
    // then 1, 3, 5, 7, 9, so each line is read straight into its final row.
    static constexpr std::uint32_t kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (std::uint32_t y = kStart[pass]; y < h; y += kStep[pass]) {
        if (DGifGetLine(gif, raster.data() + size_t(y) * w, int(w)) == GIF_ERROR) {
          return gif_error("is cut short");
        }
      }
    }
  } else if (DGifGetLine(gif, raster.data(), int(raster.size())) == GIF_ERROR) {
    return gif_error("is cut short");
  }
  ImageFrame frame{w, h, std::vector<std::uint8_t>(raster.size() * 4)};
  for (size_t i = 0; i < raster.size(); ++i) {
    const int index = raster[i];
    // The buffer starts as zeros, so skipped pixels are fully transparent. The others get alpha
    // 255, which means no premultiplying is needed. The table bound also covers indexes past its
    // end.
    if (index == transparent || index >= map->ColorCount) continue;  // stays transparent
    const GifColorType& c = map->Colors[index];
    frame.pixels[4 * i] = c.Blue;
    frame.pixels[4 * i + 1] = c.Green;
    frame.pixels[4 * i + 2] = c.Red;
    frame.pixels[4 * i + 3] = 255;
  }
  return frame;
}

// Walks the records until the terminator or the frame limit; what follows the limit is not read.
// An error in a record that is read fails the whole file, even when earlier frames were good.
core::Result<std::vector<ImageFrame>> decode_gif(std::span<const std::uint8_t> bytes) {
  GifReader reader{bytes};
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, read_gif_bytes, &error));
  if (!gif) return gif_error("cannot be opened");
  std::vector<ImageFrame> frames;
  int transparent = NO_TRANSPARENT_COLOR;
  while (frames.size() < kMaxImageFrames) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return gif_error("is cut short");
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == IMAGE_DESC_RECORD_TYPE) {
      auto frame = read_gif_frame(gif.get(), transparent);
      if (!frame) return frame.take_error();
      frames.push_back(std::move(*frame));
      // A graphics control block applies to the next image only, so its colour must not leak into
      // later ones.
      transparent = NO_TRANSPARENT_COLOR;
    } else if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return gif_error("is cut short");
      // block[0] is the length of the data after it, and a graphics control block needs 4 bytes.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
      }
      // The remaining sub-blocks must be read through to the null that ends them, or the next
      // record type would be read from the middle of the extension.
      while (block) {
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return gif_error("is cut short");
      }
    } else {
      return gif_error("has an unknown record");
    }
  }
  if (frames.empty()) return gif_error("has no frames");
  return frames;
}

}  // namespace

// The leading bytes choose the decoder, so a file's name does not matter. Scaling comes last and
// treats each frame separately.
core::Result<std::vector<ImageFrame>> decode_image_bytes(std::span<const std::uint8_t> bytes,
                                                         const DecodeOptions& options) {
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  core::Result<std::vector<ImageFrame>> frames = core::Error::invalid("not a PNG or GIF image");
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) {
    frames = decode_png(bytes);
  } else if (bytes.size() >= 6 && (std::memcmp(bytes.data(), "GIF87a", 6) == 0 ||
                                   std::memcmp(bytes.data(), "GIF89a", 6) == 0)) {
    frames = decode_gif(bytes);
  }
  if (!frames || !options.scale) return frames;
  // An asked height of 0 still gives one row.
  const std::uint32_t height = std::max<std::uint32_t>(options.height, 1);
  for (ImageFrame& frame : *frames) {
    const std::uint32_t width = scaled_width(frame.width, frame.height, options.height);
    // Checked before scaling, since a small but very wide image can grow past the limits; one such
    // frame fails the whole image.
    if (!fits(width, height)) return core::Error::invalid("the image cannot be scaled to that size");
    frame = scale_area_average(frame, width, height);
  }
  return frames;
}

}  // namespace kiv::ui
