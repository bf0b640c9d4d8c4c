// The soft drop shadow of the pop-up windows: the content's alpha blurred
// three times down and three times across with a box of 2r + 1, moved down
// and laid under the content at the window's shadow strength.
//
// The blur runs on 16-bit integers: the alpha bytes scaled up, each box a
// running sum (exact, since a window of 2r + 1 values never adds up past
// 16 bits) divided by a multiply and a shift. Every blurred value is thus a
// function of the alpha bytes in its reach alone, and blurring part of the
// surface gives exactly the values a blur of the whole gives there: a
// window keeps its last blur (ShadowCache) and a frame blurs again only as
// far as the alpha bytes that changed can reach. Columns are blurred a row
// at a time and rows after a transpose, so every pass is a loop over whole
// rows that the compiler turns into vector code.
//
// The software pass and the full paints of every renderer (cairo and
// Direct2D) share this code: it works on the surface's bytes. A cache and
// its scratch are used by one thread at a time: the window's UI thread.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/src/geometry.h"
#include "ui/src/process_drawing.h"
#include "ui/src/renderer.h"

namespace kiv::ui {

// A larger radius (a DPI scale past 25) is blurred at this one.
inline constexpr std::int32_t kMaxShadowRadius = 127;

// The shadow's radius and offset in pixels at a DPI scale.
std::int32_t shadow_radius(float scale);
std::int32_t shadow_offset(float scale);

// Working rows of the blur. Kept between frames so that they are not
// faulted in anew; any number of caches may share one on one thread.
// With a pool they are the pool's between blurs: taken for each blur and
// given back after it, so that every window of the process blurs in the
// same rows and a new window finds them made (a cache gives its own
// planes back with give_back).
struct ShadowScratch {
  DrawBuffer<std::uint16_t> a, b, sums;
  ProcessDrawing* pool = nullptr;
};

// The alpha bytes of the content a window's shadow was last made from, and
// their blur: valid for one surface size and one radius.
struct ShadowCache {
  DrawBuffer<std::uint8_t> alpha;     // width x height
  DrawBuffer<std::uint16_t> blurred;  // width x height; shadow_full_value is opaque
  std::int32_t width = 0, height = 0, radius = 0;
  bool valid = false;
  // Blurs made and the pixels they covered, for tests and benchmarks.
  std::uint64_t blurs = 0;
  std::uint64_t blurred_pixels = 0;
  ShadowScratch scratch;
};

// Gives the cache's planes and scratch to their pool, if any; the cache
// is then invalid.
void give_back(ShadowCache& cache);

// The blurred value of a fully opaque neighbourhood at `radius`.
std::uint16_t shadow_full_value(std::int32_t radius);

// Blurs `area` of the alpha bytes (width x height, rows in order) into
// `out` (same layout), reading as far around it as the blur reaches; bytes
// outside the surface count as 0. `radius` is at most kMaxShadowRadius.
void blur_alpha(const std::uint8_t* alpha, std::int32_t width, std::int32_t height,
                std::int32_t radius, const PixelRect& area, std::uint16_t* out,
                ShadowScratch& scratch);

// Brings the cache up to the alpha bytes of `pixels` inside `area`: bytes
// that differ from the kept ones are kept and the blur is made again as far
// as they reach. A cache of another size or radius, or an invalid one,
// takes the whole surface and blurs it all.
void refresh_shadow(ShadowCache& cache, const PixelView& pixels, const PixelRect& area,
                    std::int32_t radius);

// Lays the kept blur, `offset` rows lower and at `opacity`, under the
// pixels inside `area`, whose alpha must be the kept one (refresh_shadow
// first): alpha a becomes a + s x (255 - a), rounded, with s the shadow
// there; colour bytes stay, so the shadow is black behind premultiplied
// content.
void lay_shadow(const ShadowCache& cache, const PixelView& pixels, const PixelRect& area,
                std::int32_t offset, float opacity);

// The shadow of the whole surface under its content, with a cache kept for
// the next frame (refresh_shadow and lay_shadow over all of it). Without a
// shadow (opacity 0 or less) the pixels are left alone and the cache is
// dropped, since it no longer follows the content.
void shadow_whole_surface(ShadowCache& cache, const PixelView& pixels, std::int32_t radius,
                          std::int32_t offset, float opacity);

}  // namespace kiv::ui
