#include "ui/src/software_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/src/drawing.h"

namespace kiv::ui {

namespace {

std::int32_t floor_i32(double v) { return saturate_i32(std::floor(v)); }
std::int32_t ceil_i32(double v) { return saturate_i32(std::ceil(v)); }

bool overlaps_any(const PixelRect& r, std::span<const PixelRect> damage) {
  return std::any_of(damage.begin(), damage.end(),
                     [&](const PixelRect& d) { return overlaps(r, d); });
}

std::optional<AnimatedDraw> image_draw(Canvas& canvas, const AnimatedImage& e,
                                       std::span<const PixelRect> damage) {
  const float s = canvas.dpi_scale();
  const BitmapEntry* entry = canvas.glyph_bitmap(e.key, pixel_size(e.rect.h, s));
  if (!entry || !entry->frames || entry->frames->empty()) return std::nullopt;
  const size_t index = size_t(e.frame % entry->frames->size());
  const ImageFrame& frame = (*entry->frames)[index];
  const std::int32_t x = round_i32((double(e.rect.w) * s - frame.width) / 2 + double(e.rect.x) * s);
  const std::int32_t y = round_i32((double(e.rect.h) * s - frame.height) / 2 + double(e.rect.y) * s);
  const PixelRect bounds{x, y, saturate_i32(double(x) + frame.width),
                         saturate_i32(double(y) + frame.height)};
  if (!overlaps_any(bounds, damage)) return std::nullopt;
  AnimatedDraw draw{entry->frames, index, std::nullopt, x, y};
  if (e.clip) {
    draw.clip = PixelRect{round_i32(s * e.clip->x), round_i32(s * e.clip->y),
                          round_i32((e.clip->x + e.clip->w) * s),
                          round_i32((e.clip->y + e.clip->h) * s)};
  }
  return draw;
}

std::optional<AnimatedDraw> mascot_draw(Canvas& canvas, const AnimatedMascot& e,
                                        std::span<const PixelRect> damage) {
  const float s = canvas.dpi_scale();
  const float pad = 0.2f * e.rect.w + 4;
  const std::int32_t left = floor_i32((e.rect.x - pad) * s);
  const std::int32_t top = floor_i32((e.rect.y - pad) * s);
  const std::int32_t right = ceil_i32((e.rect.x + e.rect.w + pad) * s);
  const std::int32_t bottom = ceil_i32((e.rect.y + e.rect.h + pad) * s);
  const std::int32_t bw = std::max(1, right - left), bh = std::max(1, bottom - top);
  if (!overlaps_any({left, top, left + bw, top + bh}, damage)) return std::nullopt;

  MascotResources& res = canvas.mascot();
  if (!res.target || res.target_width < bw || res.target_height < bh || res.target_scale != s) {
    res.target = canvas.renderer().create_offscreen();
    res.target_tinted.clear();
    res.target_width = bw;
    res.target_height = bh;
    res.target_scale = s;
    if (!res.target) return std::nullopt;
  }
  const std::uint32_t width = pixel_size(e.rect.w, s);
  if (!ensure_mascot_mask(res, width)) return std::nullopt;
  if (res.target_tinted_width != res.mask->width) {
    res.target_tinted.clear();
    res.target_tinted_width = res.mask->width;
  }
  // The frame begins first: a renderer may make its target only then.
  Renderer& target = *res.target;
  if (!target.begin_frame(res.target_width, res.target_height, s)) return std::nullopt;
  const BitmapRef bitmap = tinted_mascot(target, *res.mask, res.target_tinted, e.color, s);
  if (!bitmap) {
    (void)target.end_frame();
    return std::nullopt;
  }
  draw_mascot(target, *bitmap, res.mask->width, res.mask->height, e.rect, e.pose, 1.0f,
              Affine::translation(-float(left) / s, -float(top) / s));
  if (!target.end_frame()) return std::nullopt;
  const PixelView pixels = target.pixels();
  if (pixels.empty() || pixels.width < bw || pixels.height < bh) return std::nullopt;
  ImageFrame frame{std::uint32_t(bw), std::uint32_t(bh),
                   std::vector<std::uint8_t>(size_t(bw) * bh * 4)};
  for (std::int32_t row = 0; row < bh; ++row) {
    std::memcpy(frame.pixels.data() + size_t(row) * bw * 4, pixels.row(row), size_t(bw) * 4);
  }
  auto frames = std::make_shared<std::vector<ImageFrame>>();
  frames->push_back(std::move(frame));
  return AnimatedDraw{std::move(frames), 0, std::nullopt, left, top};
}

void blend(const PixelView& surface, const AnimatedDraw& draw, const PixelRect& damage) {
  const ImageFrame& frame = (*draw.frames)[draw.index];
  PixelRect area = intersect(damage, {draw.x, draw.y, saturate_i32(double(draw.x) + frame.width),
                                      saturate_i32(double(draw.y) + frame.height)});
  area = intersect(area, {0, 0, surface.width, surface.height});
  if (draw.clip) area = intersect(area, *draw.clip);
  if (area.empty()) return;
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    const std::uint8_t* src =
        frame.pixels.data() + (size_t(y - draw.y) * frame.width + size_t(area.left - draw.x)) * 4;
    std::uint8_t* dst = surface.row(y) + size_t(area.left) * 4;
    for (std::int32_t x = area.left; x < area.right; ++x, src += 4, dst += 4) {
      const unsigned sa = src[3];
      if (sa == 0) continue;
      for (int k = 0; k < 4; ++k) {
        dst[k] = std::uint8_t(std::min(255u, (dst[k] * (255u - sa) + 127u) / 255u + src[k]));
      }
    }
  }
}

// Three box blurs each way of the w x h values in `a`, using `b` as scratch.
void blur_in_place(std::int32_t w, std::int32_t h, std::int32_t radius, std::vector<float>& a,
                   std::vector<float>& b) {
  b.resize(size_t(w) * h);
  for (int pass = 0; pass < 3; ++pass) {
    box_blur(a.data(), b.data(), w, h, radius, true);
    box_blur(b.data(), a.data(), w, h, radius, false);
  }
}

// Blurs `region` of the alpha plane (values outside it counting 0) into
// scratch_a, region-sized. Points 3r + 1 inside the region's edges (or at
// the surface's edges) come out as a blur of the whole plane gives them.
void blur_region(const float* alpha, std::int32_t width, const PixelRect& region,
                 std::int32_t radius, std::vector<float>& a, std::vector<float>& b) {
  const std::int32_t w = region.right - region.left, h = region.bottom - region.top;
  a.resize(size_t(w) * h);
  for (std::int32_t y = 0; y < h; ++y) {
    std::memcpy(a.data() + size_t(y) * w, alpha + size_t(region.top + y) * width + region.left,
                size_t(w) * sizeof(float));
  }
  blur_in_place(w, h, radius, a, b);
}

// Lays the blurred alpha (of `region`) under the pixels of `target`. The
// loop has no branches, so it runs in vector lanes: where the shadow is 0
// the formula gives the pixel's own alpha back, and an opaque pixel stays
// opaque.
void apply_shadow(const PixelView& px, const std::vector<float>& blurred, const PixelRect& region,
                  const PixelRect& target, std::int32_t offset, float opacity) {
  const std::int32_t w = region.right - region.left;
  const std::int32_t left = std::max(target.left, region.left);
  const std::int32_t right = std::min(target.right, region.right);
  for (std::int32_t y = std::max(target.top, offset); y < target.bottom; ++y) {
    const std::int32_t from = y - offset;
    if (from < region.top || from >= region.bottom) continue;
    const float* row = blurred.data() + size_t(from - region.top) * w - region.left;
    std::uint8_t* dst = px.row(y);
    for (std::int32_t x = left; x < right; ++x) {
      std::uint32_t pixel;
      std::memcpy(&pixel, dst + 4 * x, 4);
      const float a = float(pixel >> 24) * (1.0f / 255.0f);
      const float s = std::max(row[x] * opacity, 0.0f);
      // Non-negative: rounding is adding a half and truncating.
      const float v = std::min((s * (1 - a) + a) * 255.0f + 0.5f, 255.0f);
      pixel = (pixel & 0x00FFFFFFu) | std::uint32_t(std::int32_t(v)) << 24;
      std::memcpy(dst + 4 * x, &pixel, 4);
    }
  }
}

void fill_alpha_plane(const PixelView& px, const PixelRect& r, std::vector<float>& plane) {
  for (std::int32_t y = r.top; y < r.bottom; ++y) {
    const std::uint8_t* src = px.row(y);
    float* dst = plane.data() + size_t(y) * px.width;
    for (std::int32_t x = r.left; x < r.right; ++x) dst[x] = src[4 * x + 3] / 255.0f;
  }
}

}  // namespace

std::int32_t shadow_radius(float scale) { return std::max(round_i32(5.0 * scale), 1); }
std::int32_t shadow_offset(float scale) { return round_i32(4.0 * scale); }

std::optional<AnimatedDraw> next_animated_draw(Canvas& canvas,
                                               std::span<const AnimatedEntry>& remaining,
                                               std::span<const PixelRect> damage) {
  while (!remaining.empty()) {
    const AnimatedEntry& entry = remaining.front();
    remaining = remaining.subspan(1);
    std::optional<AnimatedDraw> draw =
        std::holds_alternative<AnimatedImage>(entry)
            ? image_draw(canvas, std::get<AnimatedImage>(entry), damage)
            : mascot_draw(canvas, std::get<AnimatedMascot>(entry), damage);
    if (draw) return draw;
  }
  return std::nullopt;
}

namespace {

// One row's running sum, for the rows that do not make a whole group.
void blur_row(const float* in, float* out, std::int32_t width, std::int32_t radius, float scale) {
  float sum = 0;
  for (std::int32_t i = 0; i < std::min(radius, width); ++i) sum += in[i];
  for (std::int32_t i = 0; i < width; ++i) {
    if (i + radius < width) sum += in[i + radius];
    if (i - radius - 1 >= 0) sum -= in[i - radius - 1];
    out[i] = sum * scale;
  }
}

}  // namespace

// The sums are floats: the values are alpha in 0..1 and a window holds at
// most 2r + 1 of them, so the running sums stay exact to well below a level
// of the alpha byte, and float lanes are twice as many as double ones.
void box_blur(const float* source, float* target, std::int32_t width, std::int32_t height,
              std::int32_t radius, bool horizontal) {
  const float scale = 1.0f / float(2 * radius + 1);
  if (horizontal) {
    // Eight rows at a time: their running sums are independent chains, and
    // in the middle of a row each step adds one difference.
    constexpr std::int32_t kRows = 8;
    const std::int32_t full = height - height % kRows;
    const std::int32_t no_leave = std::min(width, radius + 1);       // i below it: nothing leaves
    const std::int32_t no_enter = std::max(no_leave, width - radius);  // i from it: nothing enters
    for (std::int32_t y0 = 0; y0 < full; y0 += kRows) {
      const float* in[kRows];
      float* out[kRows];
      float sum[kRows];
      for (std::int32_t l = 0; l < kRows; ++l) {
        in[l] = source + size_t(y0 + l) * width;
        out[l] = target + size_t(y0 + l) * width;
        sum[l] = 0;
        for (std::int32_t i = 0; i < std::min(radius, width); ++i) sum[l] += in[l][i];
      }
      std::int32_t i = 0;
      for (; i < no_leave; ++i) {
        const bool enters = i + radius < width;
        for (std::int32_t l = 0; l < kRows; ++l) {
          if (enters) sum[l] += in[l][i + radius];
          out[l][i] = sum[l] * scale;
        }
      }
      for (; i < no_enter; ++i) {
        for (std::int32_t l = 0; l < kRows; ++l) {
          sum[l] += in[l][i + radius] - in[l][i - radius - 1];
          out[l][i] = sum[l] * scale;
        }
      }
      for (; i < width; ++i) {
        for (std::int32_t l = 0; l < kRows; ++l) {
          sum[l] -= in[l][i - radius - 1];
          out[l][i] = sum[l] * scale;
        }
      }
    }
    for (std::int32_t y = full; y < height; ++y) {
      blur_row(source + size_t(y) * width, target + size_t(y) * width, width, radius, scale);
    }
    return;
  }
  // Down the columns, a whole row at a time, so memory is read in order.
  std::vector<float> sums(size_t(width), 0.0f);
  float* s = sums.data();
  for (std::int32_t y = 0; y < std::min(radius, height); ++y) {
    const float* in = source + size_t(y) * width;
    for (std::int32_t x = 0; x < width; ++x) s[x] += in[x];
  }
  for (std::int32_t y = 0; y < height; ++y) {
    const float* enters = y + radius < height ? source + size_t(y + radius) * width : nullptr;
    const float* leaves = y - radius - 1 >= 0 ? source + size_t(y - radius - 1) * width : nullptr;
    float* out = target + size_t(y) * width;
    if (enters && leaves) {
      for (std::int32_t x = 0; x < width; ++x) {
        s[x] += enters[x] - leaves[x];
        out[x] = s[x] * scale;
      }
      continue;
    }
    if (enters) {
      for (std::int32_t x = 0; x < width; ++x) s[x] += enters[x];
    }
    if (leaves) {
      for (std::int32_t x = 0; x < width; ++x) s[x] -= leaves[x];
    }
    for (std::int32_t x = 0; x < width; ++x) out[x] = s[x] * scale;
  }
}

void drop_shadow(const PixelView& px, float radius, std::int32_t offset, float opacity,
                 std::vector<float>& scratch_a, std::vector<float>& scratch_b) {
  if (px.empty() || !(opacity > 0)) return;
  const PixelRect all{0, 0, px.width, px.height};
  scratch_a.resize(size_t(px.width) * px.height);
  fill_alpha_plane(px, all, scratch_a);
  blur_in_place(px.width, px.height, std::max(round_i32(radius), 1), scratch_a, scratch_b);
  apply_shadow(px, scratch_a, all, all, offset, opacity);
}

void shadow_whole_surface(SoftwareSurface& soft, const PixelView& px, std::int32_t radius,
                          std::int32_t offset, float opacity) {
  if (px.empty()) return;
  const PixelRect all{0, 0, px.width, px.height};
  const size_t count = size_t(px.width) * px.height;
  soft.alpha.resize(count);
  soft.alpha_width = px.width;
  soft.alpha_height = px.height;
  soft.alpha_valid = true;
  if (!(opacity > 0)) {
    fill_alpha_plane(px, all, soft.alpha);
    return;
  }
  ShadowCache& cache = soft.shadow;
  const bool same_key = cache.valid && cache.width == px.width && cache.height == px.height &&
                        cache.radius == radius;
  // Row by row: compare the alpha bytes with those the kept blur was made
  // from, keep the new ones where they differ, fill the plane. Only reads
  // are added where nothing changed.
  cache.source.resize(count);
  bool differ = false;
  for (std::int32_t y = 0; y < px.height; ++y) {
    const std::uint8_t* pixels = px.row(y);
    std::uint8_t* kept = cache.source.data() + size_t(y) * px.width;
    float* plane = soft.alpha.data() + size_t(y) * px.width;
    unsigned row_differs = 0;
    for (std::int32_t x = 0; x < px.width; ++x) row_differs |= unsigned(pixels[4 * x + 3] ^ kept[x]);
    if (row_differs != 0) {
      differ = true;
      for (std::int32_t x = 0; x < px.width; ++x) kept[x] = pixels[4 * x + 3];
    }
    for (std::int32_t x = 0; x < px.width; ++x) plane[x] = pixels[4 * x + 3] / 255.0f;
  }
  if (!same_key || differ) {
    blur_region(soft.alpha.data(), px.width, all, radius, soft.scratch_a, soft.scratch_b);
    // The fresh blur becomes the kept one; the old one's buffer is scratch.
    std::swap(cache.blurred, soft.scratch_a);
    cache.width = px.width;
    cache.height = px.height;
    cache.radius = radius;
    cache.valid = true;
    ++cache.blurs;
  }
  apply_shadow(px, cache.blurred, all, all, offset, opacity);
}

void draw_scene(Canvas& canvas, std::span<const AnimatedEntry> entries,
                const std::optional<std::vector<PixelRect>>& damage, float shadow_opacity) {
  SoftwareSurface& soft = canvas.software();
  const PixelView px = canvas.renderer().pixels();
  if (px.empty() || !soft.idle_frame || soft.idle_frame->width != std::uint32_t(px.width) ||
      soft.idle_frame->height != std::uint32_t(px.height)) {
    return;
  }
  const PixelRect all{0, 0, px.width, px.height};
  const bool plane_ok =
      soft.alpha_valid && soft.alpha_width == px.width && soft.alpha_height == px.height;
  // Without a valid alpha plane the shadow cannot be redone in parts.
  const bool partial = damage && (plane_ok || !(shadow_opacity > 0));
  std::vector<PixelRect> rects;
  if (partial) {
    for (const PixelRect& r : *damage) {
      const PixelRect c = intersect(r, all);
      if (!c.empty()) rects.push_back(c);
    }
  } else {
    rects.push_back(all);
  }
  for (const PixelRect& r : rects) {
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
      std::memcpy(px.row(y) + size_t(r.left) * 4,
                  soft.idle_frame->pixels.data() + (size_t(y) * px.width + r.left) * 4,
                  size_t(r.right - r.left) * 4);
    }
  }
  std::span<const AnimatedEntry> remaining = entries;
  while (std::optional<AnimatedDraw> draw = next_animated_draw(canvas, remaining, rects)) {
    for (const PixelRect& r : rects) blend(px, *draw, r);
  }
  if (!(shadow_opacity > 0)) return;
  const float scale = canvas.dpi_scale();
  const std::int32_t radius = shadow_radius(scale), offset = shadow_offset(scale);
  if (!partial) {
    shadow_whole_surface(soft, px, radius, offset, shadow_opacity);
    return;
  }
  const std::int32_t margin = 3 * radius + 1;
  for (const PixelRect& r : rects) fill_alpha_plane(px, r, soft.alpha);
  for (const PixelRect& r : rects) {
    const PixelRect region = intersect(
        {r.left - margin, r.top - margin - offset, r.right + margin, r.bottom + margin - offset},
        all);
    if (region.empty()) continue;
    blur_region(soft.alpha.data(), px.width, region, radius, soft.scratch_a, soft.scratch_b);
    apply_shadow(px, soft.scratch_a, region, r, offset, shadow_opacity);
  }
}

}  // namespace kiv::ui
