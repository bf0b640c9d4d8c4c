/*
 * Builds each later frame in place on the canvas's surface, taking one animated entry at a time.
 * draw_scene copies the idle frame's pixels back, then pulls draws from next_animated_draw, which
 * turns a GIF or mascot entry into a block of pixels placed in surface coordinates. blend lays
 * that block into every damaged rectangle before the next is fetched, so later entries lie over
 * earlier ones. The shadow comes last, because it is made from the finished alpha.
 */
#include "ui/src/software_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/src/drawing.h"
#include "ui/src/shadow.h"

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
  // The window's counter runs on past the list's end and wraps here: frame 17 of a 5-frame image
  // shows index 2. The empty check above keeps the divisor from being zero.
  const size_t index = size_t(e.frame % entry->frames->size());
  const ImageFrame& frame = (*entry->frames)[index];
  // Centres the frame in the scaled rectangle. With x 10, w 20, scale 1.5 and a frame 24 wide, (30
  // - 24) / 2 + 15 gives 18; a frame wider than the rectangle spills over equally on both sides.
  const std::int32_t x = round_i32((double(e.rect.w) * s - frame.width) / 2 + double(e.rect.x) * s);
  const std::int32_t y = round_i32((double(e.rect.h) * s - frame.height) / 2 + double(e.rect.y) * s);
  const PixelRect bounds{x, y, saturate_i32(double(x) + frame.width),
                         saturate_i32(double(y) + frame.height)};
  if (!overlaps_any(bounds, damage)) return std::nullopt;
  AnimatedDraw draw{entry->frames, index, std::nullopt, x, y};
  if (e.clip) {
    // Each edge is rounded by itself, not the width, so clips that share an edge in DIPs share it
    // in pixels too.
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
  // The box is padded on each side and rounded outward, so partly covered pixels stay in it. With
  // x 10, w 20 and scale 1.5 the pad is 8, left is 3, right is 57 and bw is 54.
  const std::int32_t left = floor_i32((e.rect.x - pad) * s);
  const std::int32_t top = floor_i32((e.rect.y - pad) * s);
  const std::int32_t right = ceil_i32((e.rect.x + e.rect.w + pad) * s);
  const std::int32_t bottom = ceil_i32((e.rect.y + e.rect.h + pad) * s);
  const std::int32_t bw = std::max(1, right - left), bh = std::max(1, bottom - top);
  if (!overlaps_any({left, top, left + bw, top + bh}, damage)) return std::nullopt;

  MascotResources& res = canvas.mascot();
  // One offscreen target serves successive mascots and is replaced only when too small or at
  // another scale. Its tinted bitmaps were made through the old target, so they go with it.
  if (!res.target || res.target_width < bw || res.target_height < bh || res.target_scale != s) {
    res.target = canvas.renderer().create_offscreen();
    res.target_tinted.clear();
    res.target_width = bw;
    res.target_height = bh;
    res.target_scale = s;
    if (!res.target) return std::nullopt;
  }
  const std::uint32_t width = pixel_size(e.rect.w, s);
  if (!ensure_mascot_mask(canvas, width)) return std::nullopt;
  if (res.target_tinted_width != res.mask->width) {
    res.target_tinted.clear();
    res.target_tinted_width = res.mask->width;
  }
  // The frame begins first: a renderer may make its target only then.
  Renderer& target = *res.target;
  if (!target.begin_frame(res.target_width, res.target_height, s)) return std::nullopt;
  const BitmapRef bitmap = tinted_mascot(target, *res.mask, res.target_tinted, e.color, s);
  // The frame has already begun, so it is ended on this way out too.
  if (!bitmap) {
    (void)target.end_frame();
    return std::nullopt;
  }
  // Moves the box's corner to the target's origin. The shift is in DIPs, hence the division: left
  // 3 at scale 1.5 moves by -2.
  draw_mascot(target, *bitmap, res.mask->width, res.mask->height, e.rect, e.pose, 1.0f,
              Affine::translation(-float(left) / s, -float(top) / s));
  if (!target.end_frame()) return std::nullopt;
  const PixelView pixels = target.pixels();
  if (pixels.empty() || pixels.width < bw || pixels.height < bh) return std::nullopt;
  // The pixels are copied out because the next mascot draws into the same target. That target may
  // be larger than the box, so only its top left bw x bh is taken, row by row.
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
  // Cutting to the frame, the surface and the clip keeps both pointers in bounds, and makes the
  // differences from draw.x and draw.y below non-negative even when the draw starts off the
  // surface.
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
        // Source-over on premultiplied bytes, alpha included, rounded to nearest: dst 200 under
        // src 64 with alpha 128 gives 100 + 64 = 164. The cap matters only where a colour byte
        // exceeds its alpha.
        dst[k] = std::uint8_t(std::min(255u, (dst[k] * (255u - sa) + 127u) / 255u + src[k]));
      }
    }
  }
}

}  // namespace

std::optional<AnimatedDraw> next_animated_draw(Canvas& canvas,
                                               std::span<const AnimatedEntry>& remaining,
                                               std::span<const PixelRect> damage) {
  while (!remaining.empty()) {
    const AnimatedEntry& entry = remaining.front();
    // The entry is consumed before it is tried, so one that yields nothing cannot hold up the
    // loop.
    remaining = remaining.subspan(1);
    std::optional<AnimatedDraw> draw =
        std::holds_alternative<AnimatedImage>(entry)
            ? image_draw(canvas, std::get<AnimatedImage>(entry), damage)
            : mascot_draw(canvas, std::get<AnimatedMascot>(entry), damage);
    if (draw) return draw;
  }
  return std::nullopt;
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
  const float scale = canvas.dpi_scale();
  const std::int32_t radius = shadow_radius(scale), offset = shadow_offset(scale);
  ShadowCache& shadow = soft.shadow;
  // The radius is capped as the blur caps it: a request for 140 is matched against 127.
  const bool kept = shadow.valid && shadow.width == px.width && shadow.height == px.height &&
                    shadow.radius == std::min(radius, kMaxShadowRadius);
  // Without a kept blur the shadow cannot be redone in parts.
  const bool partial = damage && (kept || !(shadow_opacity > 0));
  std::vector<PixelRect> rects;
  if (partial) {
    for (const PixelRect& r : *damage) {
      const PixelRect c = intersect(r, all);
      if (!c.empty()) rects.push_back(c);
    }
  } else {
    rects.push_back(all);
  }
  // Restoring must precede blending, which reads what is already there; otherwise earlier
  // animation and shadow would build up from frame to frame.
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
  if (!partial) {
    shadow_whole_surface(shadow, px, radius, offset, shadow_opacity);
    return;
  }
  // All the alpha first: a change in one rectangle may reach another's.
  for (const PixelRect& r : rects) refresh_shadow(shadow, px, r, radius);
  // Laying raises alpha in place and only inside these rectangles. They must therefore not
  // overlap, or shared pixels would be blended and shadowed twice, and must already cover wherever
  // the shadow changes, offset included.
  for (const PixelRect& r : rects) lay_shadow(shadow, px, r, offset, shadow_opacity);
}

}  // namespace kiv::ui
