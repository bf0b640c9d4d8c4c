// Decoded image frames, the image decoder and encoder and the built-in
// mascot picture.
//
// Frames are premultiplied BGRA, rows top to bottom, stride width x 4. The
// decoder has two implementations: libpng and giflib on Linux
// (ui/src/cairo/image_decoder.cc) and the Windows Imaging Component
// (ui/src/win32/wic_image_decoder.cc). A corrupt or truncated file gives an
// error, never a read past its end. The PNG encoder is cairo's on Linux
// (ui/src/cairo/cairo_renderer.cc) and the Windows Imaging Component's
// (ui/src/win32/wic_png.cc).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/src/base/result.h"

namespace kiv::core::embedded {
std::span<const std::uint8_t> mascot_png();
}

namespace kiv::ui {

struct ImageFrame {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // width x 4 x height bytes
};

// Frames shared between a cache and the draws that use them.
using FrameList = std::shared_ptr<const std::vector<ImageFrame>>;

inline constexpr size_t kMaxImageFrames = 30;
// Frames beyond these sizes are refused rather than allocated.
inline constexpr std::uint32_t kMaxImageSide = 16384;
inline constexpr std::uint64_t kMaxImagePixels = 64ull << 20;

struct DecodeOptions {
  bool scale = false;
  std::uint32_t height = 0;  // target height when scaling; 0 is taken as 1
};

// PNG (one frame) or GIF (its first 30 frames, as stored: no delays, offsets
// or disposal), converted to premultiplied BGRA and, when scaling, resized by
// area averaging to the target height with the width in proportion. Any bad
// frame fails the whole file.
core::Result<std::vector<ImageFrame>> decode_image_bytes(std::span<const std::uint8_t> bytes,
                                                         const DecodeOptions& options);
core::Result<std::vector<ImageFrame>> decode_image(const std::filesystem::path& path,
                                                   const DecodeOptions& options);

// A frame as the bytes of a PNG file (8-bit RGBA, the colours taken back
// from premultiplied alpha), and as a PNG file. An empty frame is an error.
core::Result<std::string> png_bytes(const ImageFrame& frame);
core::Status write_png(const std::filesystem::path& path, const ImageFrame& frame);

// The scaled width of an image of w x h scaled to `height`:
// max(1, round(w x height / h)), saturating.
std::uint32_t scaled_width(std::uint32_t w, std::uint32_t h, std::uint32_t height);

// Resizes premultiplied BGRA pixels by area averaging (each target pixel is
// the coverage-weighted mean of the source pixels under it).
ImageFrame scale_area_average(const ImageFrame& source, std::uint32_t width,
                              std::uint32_t height);

// Straight BGRA (or RGBA) to premultiplied, in place: c = round(c x a / 255).
void premultiply(std::span<std::uint8_t> pixels);

// The mascot's shape: one alpha byte per pixel, rows top to bottom.
struct MascotMask {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> alpha;
};

inline constexpr std::uint32_t kMascotPictureWidth = 346;
inline constexpr std::uint32_t kMascotPictureHeight = 294;

// The built-in mascot picture at `width` pixels, its height in proportion.
core::Result<MascotMask> load_mascot_mask(std::uint32_t width);

// Byte 3 of every `stride`-byte step: the alpha of BGRA pixels. stride >= 4.
std::vector<std::uint8_t> alpha_plane(std::span<const std::uint8_t> pixels, size_t stride);

// The installation's art folder joined with a file name.
std::filesystem::path art_path(const std::filesystem::path& install_dir, std::string_view name);

}  // namespace kiv::ui
