#include "ui/src/shadow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kiv::ui {

namespace {

// One box of n = 2r + 1 values: an alpha byte is `scale` times as much in
// the blur's values; a window's sum s gives ((s + n - 1) x mul) >> 16 with mul =
// floor(65536 / n). That is s / n within a unit, never past the largest
// value in the window (so no sum outgrows 16 bits), and n equal values give
// that value back: an opaque area stays opaque through every pass.
struct Box {
  std::int32_t r;
  std::uint16_t scale, bias, mul;
};

Box box_of(std::int32_t r) {
  const std::int32_t n = 2 * r + 1;
  const std::int32_t limit = (65535 - (n - 1)) / n;
  return {r, std::uint16_t(limit / 255), std::uint16_t(n - 1), std::uint16_t(65536 / n)};
}

std::int32_t clamp_radius(std::int32_t radius) { return std::clamp(radius, 1, kMaxShadowRadius); }

// One row of a box: the running sum `s` of the window of rows y - r to
// y + r updated with the row that enters and the one that leaves (either
// or both none), and the row's values ((s + bias) x mul) >> 16 written to
// `o`.
[[gnu::always_inline]] inline void box_row(std::uint16_t* __restrict s, std::uint16_t* __restrict o,
                                           const std::uint16_t* enters, const std::uint16_t* leaves,
                                           size_t n, std::uint16_t bias, std::uint16_t mul) {
  const auto value = [bias, mul](std::uint16_t sum) {
    return std::uint16_t((std::uint32_t(std::uint16_t(sum + bias)) * std::uint32_t(mul)) >> 16);
  };
  if (enters && leaves) {
    const std::uint16_t* __restrict e = enters;
    const std::uint16_t* __restrict l = leaves;
    for (size_t x = 0; x < n; ++x) {
      const std::uint16_t sum = std::uint16_t(s[x] + e[x] - l[x]);
      s[x] = sum;
      o[x] = value(sum);
    }
    return;
  }
  if (enters) {
    const std::uint16_t* __restrict e = enters;
    for (size_t x = 0; x < n; ++x) s[x] = std::uint16_t(s[x] + e[x]);
  } else if (leaves) {
    const std::uint16_t* __restrict l = leaves;
    for (size_t x = 0; x < n; ++x) s[x] = std::uint16_t(s[x] - l[x]);
  }
  for (size_t x = 0; x < n; ++x) o[x] = value(s[x]);
}

// Three boxes down the columns in one sweep: rows [out_top, out_bottom) of
// box(box(box(in))), where `in` holds the rows [in_top, in_bottom) (it
// points at in_top) and the boxes end at 0 and `limit`: a row outside them
// counts as 0 at every box, as in three separate passes. Each box is a
// running sum (wrapping in 16 bits, exact since a whole window fits) over
// the rows of the box before it; the first two keep their last 2r + 2 rows
// in rings, so the sweep reads `in` and writes `out` once and works in the
// cache. `work` holds the rings and the sums.
[[gnu::always_inline]] inline void three_boxes_down_body(const std::uint16_t* in, size_t in_stride,
                                                         std::int32_t in_top, std::int32_t in_bottom,
                                                         std::uint16_t* out, size_t out_stride,
                                                         std::int32_t out_top, std::int32_t out_bottom,
                                                         std::int32_t limit, std::int32_t cols,
                                                         const Box& box, std::uint16_t* work) {
  const std::int32_t r = box.r, ring = 2 * r + 2;
  const size_t n = size_t(cols);
  std::uint16_t* const rings[2] = {work, work + size_t(ring) * n};
  std::uint16_t* const sums = work + 2 * size_t(ring) * n;
  // The rows each box makes.
  const std::int32_t tops[3] = {std::max(out_top - 2 * r, 0), std::max(out_top - r, 0), out_top};
  const std::int32_t bottoms[3] = {std::min(out_bottom + 2 * r, limit), std::min(out_bottom + r, limit),
                                   out_bottom};
  // Row y of what box k reads: `in` for the first, else the ring of the box
  // before; none outside them.
  const auto source = [&](int k, std::int32_t y) -> const std::uint16_t* {
    if (k == 0) return y >= in_top && y < in_bottom ? in + size_t(y - in_top) * in_stride : nullptr;
    if (y < tops[k - 1] || y >= bottoms[k - 1]) return nullptr;
    return rings[k - 1] + size_t(y % ring) * n;
  };
  const auto make_row = [&](int k, std::int32_t y) {
    std::uint16_t* s = sums + size_t(k) * n;
    std::uint16_t* o = k == 2 ? out + size_t(y - out_top) * out_stride : rings[k] + size_t(y % ring) * n;
    if (y == tops[k]) {
      std::fill(s, s + n, std::uint16_t(0));
      for (std::int32_t j = y - r; j <= y + r; ++j) {
        if (const std::uint16_t* __restrict p = source(k, j)) {
          for (size_t x = 0; x < n; ++x) s[x] = std::uint16_t(s[x] + p[x]);
        }
      }
      box_row(s, o, nullptr, nullptr, n, box.bias, box.mul);
    } else {
      box_row(s, o, source(k, y + r), source(k, y - r - 1), n, box.bias, box.mul);
    }
  };
  // Each row is made once the rows it reads exist: a box's row y reads the
  // box before it up to row y + r.
  std::int32_t next[2] = {tops[0], tops[1]};
  for (std::int32_t y = out_top; y < out_bottom; ++y) {
    for (; next[1] <= std::min(y + r, bottoms[1] - 1); ++next[1]) {
      for (; next[0] <= std::min(next[1] + r, bottoms[0] - 1); ++next[0]) make_row(0, next[0]);
      make_row(1, next[1]);
    }
    make_row(2, y);
  }
}

#define KIV_BOXES_ARGS                                                                             \
  const std::uint16_t *in, size_t in_stride, std::int32_t in_top, std::int32_t in_bottom,         \
      std::uint16_t *out, size_t out_stride, std::int32_t out_top, std::int32_t out_bottom,       \
      std::int32_t limit, std::int32_t cols, const Box &box, std::uint16_t *work
#define KIV_BOXES_PASS in, in_stride, in_top, in_bottom, out, out_stride, out_top, out_bottom, limit, cols, box, work

void three_boxes_down_plain(KIV_BOXES_ARGS) { three_boxes_down_body(KIV_BOXES_PASS); }

// The same loops in 256-bit lanes, for processors that have them: the
// boxes are most of a shadow's work.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define KIV_SHADOW_AVX2 1
[[gnu::target("avx2")]] void three_boxes_down_avx2(KIV_BOXES_ARGS) { three_boxes_down_body(KIV_BOXES_PASS); }

bool has_avx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}
#endif

void three_boxes_down(KIV_BOXES_ARGS) {
#if defined(KIV_SHADOW_AVX2)
  if (has_avx2()) {
    three_boxes_down_avx2(KIV_BOXES_PASS);
    return;
  }
#endif
  three_boxes_down_plain(KIV_BOXES_PASS);
}

#undef KIV_BOXES_ARGS
#undef KIV_BOXES_PASS

// Values the sweep needs beside its rows: two rings and three sums.
size_t three_boxes_work(std::int32_t r, std::int32_t cols) { return size_t(2 * (2 * r + 2) + 3) * size_t(cols); }

// The alpha bytes of `rows` rows of `cols` as the blur's values.
void scale_alpha(const std::uint8_t* alpha, size_t stride, std::int32_t rows, std::int32_t cols,
                 std::uint16_t scale, std::uint16_t* out) {
  for (std::int32_t y = 0; y < rows; ++y) {
    const std::uint8_t* __restrict in = alpha + size_t(y) * stride;
    std::uint16_t* __restrict o = out + size_t(y) * size_t(cols);
    for (std::int32_t x = 0; x < cols; ++x) o[x] = std::uint16_t(in[x] * scale);
  }
}

// out[x][y] = in[y][x] for `rows` rows of `cols` values; eight by eight in
// vector registers where there are SSE2 ones.
void transpose(const std::uint16_t* in, size_t in_stride, std::int32_t rows, std::int32_t cols,
               std::uint16_t* out, size_t out_stride) {
  std::int32_t y0 = 0;
#if defined(__SSE2__)
  for (; y0 + 8 <= rows; y0 += 8) {
    std::int32_t x0 = 0;
    for (; x0 + 8 <= cols; x0 += 8) {
      __m128i v[8];
      for (int i = 0; i < 8; ++i) {
        v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + size_t(y0 + i) * in_stride + x0));
      }
      const __m128i a0 = _mm_unpacklo_epi16(v[0], v[1]), a1 = _mm_unpackhi_epi16(v[0], v[1]);
      const __m128i a2 = _mm_unpacklo_epi16(v[2], v[3]), a3 = _mm_unpackhi_epi16(v[2], v[3]);
      const __m128i a4 = _mm_unpacklo_epi16(v[4], v[5]), a5 = _mm_unpackhi_epi16(v[4], v[5]);
      const __m128i a6 = _mm_unpacklo_epi16(v[6], v[7]), a7 = _mm_unpackhi_epi16(v[6], v[7]);
      const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
      const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
      const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
      const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
      const __m128i t[8] = {_mm_unpacklo_epi64(b0, b4), _mm_unpackhi_epi64(b0, b4),
                            _mm_unpacklo_epi64(b1, b5), _mm_unpackhi_epi64(b1, b5),
                            _mm_unpacklo_epi64(b2, b6), _mm_unpackhi_epi64(b2, b6),
                            _mm_unpacklo_epi64(b3, b7), _mm_unpackhi_epi64(b3, b7)};
      for (int i = 0; i < 8; ++i) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(x0 + i) * out_stride + y0), t[i]);
      }
    }
    for (; x0 < cols; ++x0) {
      for (std::int32_t y = y0; y < y0 + 8; ++y) out[size_t(x0) * out_stride + y] = in[size_t(y) * in_stride + x0];
    }
  }
#endif
  for (; y0 < rows; ++y0) {
    for (std::int32_t x = 0; x < cols; ++x) out[size_t(x) * out_stride + y0] = in[size_t(y0) * in_stride + x];
  }
}

void copy_alpha(const std::uint8_t* __restrict pixels, std::uint8_t* __restrict alpha, std::int32_t count) {
  for (std::int32_t x = 0; x < count; ++x) alpha[x] = pixels[4 * x + 3];
}

PixelRect grown(const PixelRect& r, std::int32_t by, const PixelRect& bounds) {
  return intersect({r.left - by, r.top - by, r.right + by, r.bottom + by}, bounds);
}

// At least `count` values, from the pool when there is one; what was in
// the buffer is not kept.
template <class T>
void grow(DrawBuffer<T>& buffer, size_t count, ProcessDrawing* pool) {
  if (buffer.size() >= count) return;
  if (!pool) {
    buffer.resize(count);
    return;
  }
  pool->give(std::move(buffer));
  if constexpr (sizeof(T) == 1) {
    buffer = pool->take_bytes(count);
  } else {
    buffer = pool->take_words(count);
  }
}

// The working rows to their pool, if any (moved from, they are empty).
void give_back(ShadowScratch& scratch) {
  if (!scratch.pool) return;
  scratch.pool->give(std::move(scratch.a));
  scratch.pool->give(std::move(scratch.b));
  scratch.pool->give(std::move(scratch.sums));
}

void blur_into_cache(ShadowCache& cache, const PixelRect& area) {
  blur_alpha(cache.alpha.data(), cache.width, cache.height, cache.radius, area, cache.blurred.data(),
             cache.scratch);
  ++cache.blurs;
  cache.blurred_pixels += std::uint64_t(area.area());
}

// The shadow laid under a pixel of alpha a where the blurred value is v, in
// 16-bit integers: v shifted up as far as it goes, times `factor`, high half
// kept, is the shadow s in 128ths of a level; the high half of s times
// (255 - a) x 257 is s x (255 - a) / 255; a plus that, rounded, is the new
// alpha, never past 255. The vector lanes and the plain loop compute the
// same, so every build draws the same pixels.
struct ShadowStrength {
  std::uint16_t shift, factor;
};

ShadowStrength shadow_strength(std::int32_t radius, float opacity) {
  const Box box = box_of(clamp_radius(radius));
  const std::int32_t limit = (65535 - 2 * box.r) / (2 * box.r + 1);
  std::uint16_t shift = 0;
  while ((limit << (shift + 1)) <= 65535) ++shift;
  // Opacity 1 over the largest value is a shadow of 255 levels, no more.
  const double full = double(255 * box.scale) * double(1 << shift);
  const double most = std::floor(32640.0 * 65536.0 / double(limit << shift));
  const double factor = std::min(double(opacity), 1.0) * 255.0 * 128.0 * 65536.0 / full;
  return {shift, std::uint16_t(std::min(factor + 0.5, most))};
}

std::uint32_t with_shadow(std::uint32_t pixel, std::uint16_t blurred, const ShadowStrength& k) {
  const std::uint32_t a = pixel >> 24;
  const std::uint32_t s = (std::uint32_t(std::uint16_t(blurred << k.shift)) * k.factor) >> 16;
  const std::uint32_t under = (s * ((255 - a) * 257)) >> 16;
  return (pixel & 0x00FFFFFFu) | (a + ((under + 64) >> 7)) << 24;
}

// Pixels [left, right) of one row over the blurred values of the row their
// shadow comes from. `alpha` is the row's alpha as the cache keeps it (the
// pixels' own): eight pixels that are all opaque, or that have no shadow
// under them, stay as they are and are not even read, which spares most of
// a window's bytes.
void lay_row(std::uint8_t* pixels, const std::uint8_t* alpha, const std::uint16_t* blurred,
             std::int32_t left, std::int32_t right, const ShadowStrength& k) {
  std::int32_t x = left;
#if defined(__SSE2__)
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF), c255 = _mm_set1_epi16(255);
  const __m128i c257 = _mm_set1_epi16(257), c64 = _mm_set1_epi16(64), zero = _mm_setzero_si128();
  const __m128i factor = _mm_set1_epi16(short(k.factor)), shift = _mm_cvtsi32_si128(k.shift);
  for (; x + 8 <= right; x += 8) {
    std::uint64_t own;
    std::memcpy(&own, alpha + x, 8);
    if (own == ~std::uint64_t(0)) continue;
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blurred + x));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(b, zero)) == 0xFFFF) continue;
    __m128i* p = reinterpret_cast<__m128i*>(pixels + 4 * size_t(x));
    __m128i p0 = _mm_loadu_si128(p), p1 = _mm_loadu_si128(p + 1);
    const __m128i a = _mm_packs_epi32(_mm_srli_epi32(p0, 24), _mm_srli_epi32(p1, 24));
    const __m128i s = _mm_mulhi_epu16(_mm_sll_epi16(b, shift), factor);
    const __m128i under = _mm_mulhi_epu16(s, _mm_mullo_epi16(_mm_sub_epi16(c255, a), c257));
    const __m128i out = _mm_add_epi16(a, _mm_srli_epi16(_mm_add_epi16(under, c64), 7));
    p0 = _mm_or_si128(_mm_and_si128(p0, colour), _mm_slli_epi32(_mm_unpacklo_epi16(out, zero), 24));
    p1 = _mm_or_si128(_mm_and_si128(p1, colour), _mm_slli_epi32(_mm_unpackhi_epi16(out, zero), 24));
    _mm_storeu_si128(p, p0);
    _mm_storeu_si128(p + 1, p1);
  }
#endif
  for (; x < right; ++x) {
    if (alpha[x] == 255 || blurred[x] == 0) continue;
    std::uint32_t pixel;
    std::memcpy(&pixel, pixels + 4 * size_t(x), 4);
    pixel = with_shadow(pixel, blurred[x], k);
    std::memcpy(pixels + 4 * size_t(x), &pixel, 4);
  }
}

}  // namespace

std::int32_t shadow_radius(float scale) { return std::max(round_i32(5.0 * scale), 1); }
std::int32_t shadow_offset(float scale) { return round_i32(4.0 * scale); }

void give_back(ShadowCache& cache) {
  cache.valid = false;
  ProcessDrawing* pool = cache.scratch.pool;
  if (!pool) return;
  pool->give(std::move(cache.alpha));
  pool->give(std::move(cache.blurred));
  give_back(cache.scratch);
}

std::uint16_t shadow_full_value(std::int32_t radius) {
  return std::uint16_t(255 * box_of(clamp_radius(radius)).scale);
}

void blur_alpha(const std::uint8_t* alpha, std::int32_t width, std::int32_t height,
                std::int32_t radius, const PixelRect& area, std::uint16_t* out,
                ShadowScratch& scratch) {
  const PixelRect o = intersect(area, {0, 0, width, height});
  if (o.empty()) return;
  const Box box = box_of(clamp_radius(radius));
  const std::int32_t r = box.r;
  // Columns the boxes across read, rows the boxes down read.
  const std::int32_t c0 = std::max(o.left - 3 * r, 0), c1 = std::min(o.right + 3 * r, width);
  const std::int32_t cw = c1 - c0, oh = o.bottom - o.top, ow = o.right - o.left;
  const auto rows = [&](std::int32_t k, std::int32_t lo, std::int32_t hi, std::int32_t limit) {
    return std::pair{std::max(lo - k * r, 0), std::min(hi + k * r, limit)};
  };
  const auto [in0, in1] = rows(3, o.top, o.bottom, height);
  const size_t size = size_t(cw) * size_t(in1 - in0);
  grow(scratch.a, size, scratch.pool);
  grow(scratch.b, size, scratch.pool);
  grow(scratch.sums, std::max(three_boxes_work(r, cw), three_boxes_work(r, oh)), scratch.pool);
  std::uint16_t* a = scratch.a.data();
  std::uint16_t* b = scratch.b.data();
  std::uint16_t* work = scratch.sums.data();
  const size_t stride = size_t(width);
  // Down the columns c0..c1.
  scale_alpha(alpha + size_t(in0) * stride + c0, stride, in1 - in0, cw, box.scale, b);
  three_boxes_down(b, cw, in0, in1, a, cw, o.top, o.bottom, height, cw, box, work);
  // Across: the columns become rows.
  transpose(a, cw, oh, cw, b, oh);
  three_boxes_down(b, oh, c0, c1, a, oh, o.left, o.right, width, oh, box, work);
  transpose(a, oh, ow, oh, out + size_t(o.top) * stride + o.left, stride);
  give_back(scratch);
}

void refresh_shadow(ShadowCache& cache, const PixelView& px, const PixelRect& area,
                    std::int32_t radius) {
  if (px.empty()) return;
  radius = clamp_radius(radius);
  const PixelRect all{0, 0, px.width, px.height};
  const std::int32_t w = px.width;
  if (!cache.valid || cache.width != px.width || cache.height != px.height || cache.radius != radius) {
    const size_t count = size_t(px.width) * size_t(px.height);
    if (cache.alpha.size() != count) {
      // Another size: the planes are made again, from the pool when there is one.
      cache.alpha.clear();
      cache.blurred.clear();
      grow(cache.alpha, count, cache.scratch.pool);
      grow(cache.blurred, count, cache.scratch.pool);
    }
    for (std::int32_t y = 0; y < px.height; ++y) copy_alpha(px.row(y), cache.alpha.data() + size_t(y) * w, w);
    cache.width = px.width;
    cache.height = px.height;
    cache.radius = radius;
    cache.valid = true;
    blur_into_cache(cache, all);
    return;
  }
  const PixelRect in = intersect(area, all);
  if (in.empty()) return;
  // Runs of rows whose bytes changed, with the columns they changed in;
  // rows close enough to share most of their blur go in one run.
  std::vector<PixelRect> runs;
  const std::int32_t reach = 3 * radius;
  for (std::int32_t y = in.top; y < in.bottom; ++y) {
    const std::uint8_t* src = px.row(y);
    std::uint8_t* kept = cache.alpha.data() + size_t(y) * w;
    unsigned differs = 0;
    for (std::int32_t x = in.left; x < in.right; ++x) differs |= unsigned(src[4 * x + 3] ^ kept[x]);
    if (differs == 0) continue;
    std::int32_t lo = in.left, hi = in.right;
    while (src[4 * lo + 3] == kept[lo]) ++lo;
    while (src[4 * (hi - 1) + 3] == kept[hi - 1]) --hi;
    copy_alpha(src + 4 * lo, kept + lo, hi - lo);
    if (!runs.empty() && runs.back().bottom + 2 * reach >= y) {
      PixelRect& run = runs.back();
      run = {std::min(run.left, lo), run.top, std::max(run.right, hi), y + 1};
    } else {
      runs.push_back({lo, y, hi, y + 1});
    }
  }
  if (runs.empty()) return;
  std::vector<PixelRect> regions;
  for (const PixelRect& run : runs) add_merged(regions, grown(run, reach, all));
  std::int64_t total = 0;
  for (const PixelRect& r : regions) total += r.area();
  // Past half the surface, the margins each region reads cost more than
  // one blur of the whole.
  if (2 * total > all.area()) {
    blur_into_cache(cache, all);
    return;
  }
  for (const PixelRect& r : regions) blur_into_cache(cache, r);
}

void lay_shadow(const ShadowCache& cache, const PixelView& px, const PixelRect& area,
                std::int32_t offset, float opacity) {
  if (px.empty() || !cache.valid || cache.width != px.width || cache.height != px.height ||
      !(opacity > 0)) {
    return;
  }
  const PixelRect in = intersect(area, {0, 0, px.width, px.height});
  const ShadowStrength strength = shadow_strength(cache.radius, opacity);
  for (std::int32_t y = std::max(in.top, offset); y < in.bottom; ++y) {
    const std::int32_t from = y - offset;
    if (from < 0 || from >= px.height) continue;
    lay_row(px.row(y), cache.alpha.data() + size_t(y) * size_t(px.width),
            cache.blurred.data() + size_t(from) * size_t(px.width), in.left, in.right, strength);
  }
}

void shadow_whole_surface(ShadowCache& cache, const PixelView& px, std::int32_t radius,
                          std::int32_t offset, float opacity) {
  if (px.empty()) return;
  if (!(opacity > 0)) {
    cache.valid = false;
    return;
  }
  const PixelRect all{0, 0, px.width, px.height};
  refresh_shadow(cache, px, all, radius);
  lay_shadow(cache, px, all, offset, opacity);
}

}  // namespace kiv::ui
