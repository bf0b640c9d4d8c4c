/*
 * Loads image files and resizes, premultiplies and masks their pixels. Resizing runs in two
 * passes, along the rows and then down the columns, both using the weights that area_taps works
 * out. The mascot mask starts from the embedded picture, decoded once and shared under a lock, and
 * passes through the resizer before its alpha bytes are picked out.
 */
#include "ui/src/image.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <mutex>

#include "core/src/base/file_io.h"
#include "core/src/base/le_bytes.h"

namespace kiv::ui {

namespace {

// A source cell and its share of one target cell; the shares of a target cell add up to 1, but for
// rounding.
struct Tap {
  std::uint32_t index;
  float weight;
};

// For each of `m` target cells, the source cells under it and their shares
// of its area (a cell covers n / m source cells).
std::vector<std::vector<Tap>> area_taps(std::uint32_t n, std::uint32_t m) {
  // For n = 3 and m = 2 a target cell covers 1.5 source cells: the first takes 2/3 of cell 0 and
  // 1/3 of cell 1, the second 1/3 of cell 1 and 2/3 of cell 2.
  std::vector<std::vector<Tap>> taps(m);
  const double step = double(n) / m;
  for (std::uint32_t i = 0; i < m; ++i) {
    const double start = i * step, end = (i + 1) * step;
    // Starts at the cell that holds `start`; `j < n` keeps a rounded-up `end` from reaching past
    // the last source cell.
    for (auto j = std::uint32_t(start); j < n && j < end; ++j) {
      const double overlap = std::min(end, j + 1.0) - std::max(start, double(j));
      if (overlap > 0) taps[i].push_back({j, float(overlap / step)});
    }
  }
  return taps;
}

}  // namespace

std::uint32_t scaled_width(std::uint32_t w, std::uint32_t h, std::uint32_t height) {
  if (h == 0) return 1;
  // Computed in double, as w x height can overflow 32 bits.
  const double v = std::round(double(w) * height / h);
  if (!(v >= 1)) return 1;
  // The limit is tested before the cast, since converting an out-of-range double is undefined.
  return v >= 4294967295.0 ? 0xFFFFFFFFu : std::uint32_t(v);
}

ImageFrame scale_area_average(const ImageFrame& src, std::uint32_t width, std::uint32_t height) {
  if (width == src.width && height == src.height) return src;
  ImageFrame out{width, height, std::vector<std::uint8_t>(size_t(width) * height * 4)};
  // An empty source gives a zero-filled, fully transparent frame of the asked size.
  if (src.width == 0 || src.height == 0 || width == 0 || height == 0) return out;
  const auto across = area_taps(src.width, width);
  const auto down = area_taps(src.height, height);
  // Rows first: src.height rows of `width` pixels, four channels each.
  std::vector<float> rows(size_t(src.height) * width * 4);
  for (std::uint32_t y = 0; y < src.height; ++y) {
    const std::uint8_t* in = src.pixels.data() + size_t(y) * src.width * 4;
    float* row = rows.data() + size_t(y) * width * 4;
    for (std::uint32_t x = 0; x < width; ++x) {
      for (const Tap& t : across[x]) {
        for (int k = 0; k < 4; ++k) row[4 * x + k] += t.weight * in[4 * t.index + k];
      }
    }
  }
  std::vector<float> acc(size_t(width) * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (const Tap& t : down[y]) {
      const float* row = rows.data() + size_t(t.index) * width * 4;
      for (size_t k = 0; k < acc.size(); ++k) acc[k] += t.weight * row[k];
    }
    std::uint8_t* o = out.pixels.data() + size_t(y) * width * 4;
    for (size_t k = 0; k < acc.size(); ++k) {
      // Rounds only here, after both passes in float, so the error of rounding isn't added twice.
      o[k] = std::uint8_t(std::clamp(std::lround(acc[k]), 0L, 255L));
    }
  }
  return out;
}

void premultiply(std::span<std::uint8_t> pixels) {
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    const unsigned a = pixels[i + 3];
    if (a == 255) continue;
    // Adding 127 before dividing rounds to nearest: 128 at alpha 128 gives (16384 + 127) / 255 =
    // 64.
    for (int k = 0; k < 3; ++k) pixels[i + k] = std::uint8_t((pixels[i + k] * a + 127) / 255);
  }
}

core::Result<std::vector<ImageFrame>> decode_image(const std::filesystem::path& path,
                                                   const DecodeOptions& options) {
  auto file = core::read_file_bytes(path);
  if (!file) return file.take_error();
  auto frames = decode_image_bytes(core::as_bytes(*file), options);
  if (!frames) return frames.error().within(path.string());
  return frames;
}

namespace {

// The built-in picture, decoded once for the process (it never changes); a
// failure is not kept, so a later call tries again.
core::Result<std::shared_ptr<const ImageFrame>> mascot_picture() {
  static std::mutex mutex;
  static std::shared_ptr<const ImageFrame> picture;
  // Held while decoding, so callers arriving together wait for one picture instead of each
  // decoding it.
  std::lock_guard lock(mutex);
  if (!picture) {
    auto frames = decode_image_bytes(core::embedded::mascot_png(), {});
    if (!frames) return frames.take_error();
    if (frames->empty()) return core::Error::invalid("the mascot picture is empty");
    picture = std::make_shared<const ImageFrame>(std::move(frames->front()));
  }
  return picture;
}

}  // namespace

core::Result<MascotMask> load_mascot_mask(std::uint32_t width) {
  auto decoded = mascot_picture();
  if (!decoded) return decoded.take_error();
  if (width == 0) return core::Error::invalid("the mascot picture is empty");
  const ImageFrame& picture = **decoded;
  // The axes are swapped to get a height from a width: 294 x 75 / 346 = 63.7 gives 64.
  const std::uint32_t height = scaled_width(picture.height, picture.width, width);
  const ImageFrame scaled = scale_area_average(picture, width, height);
  return MascotMask{width, height, alpha_plane(scaled.pixels, 4)};
}

std::vector<std::uint8_t> alpha_plane(std::span<const std::uint8_t> pixels, size_t stride) {
  assert(stride >= 4);
  std::vector<std::uint8_t> alpha;
  alpha.reserve(pixels.size() / stride);
  for (size_t i = 3; i < pixels.size(); i += stride) alpha.push_back(pixels[i]);
  return alpha;
}

std::filesystem::path art_path(const std::filesystem::path& install_dir, std::string_view name) {
  // The char8_t view makes the path read `name` as UTF-8, not in the platform's narrow encoding.
  return install_dir / "art" / std::filesystem::path(std::u8string_view(
                                   reinterpret_cast<const char8_t*>(name.data()), name.size()));
}

}  // namespace kiv::ui
