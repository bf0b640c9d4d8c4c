/*
 * Turns a frame's draw list into renderer calls. draw_items resolves each item's fade, rectangle
 * and selection value from its transition at the context's time, sets the clip, and hands the
 * content to the drawing function for its type. Glyphs, images and the mascot mask come from the
 * canvas, which keeps them between frames; the mask has to be settled for a width before a tint is
 * looked up, since the tints belong to that mask. Clips and transforms are put back after use so
 * that the next item starts from the same renderer state.
 */
#include "ui/src/drawing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/src/text_engine.h"

namespace kiv::ui {

namespace {

// Multiplies the pose's sway and bob, but not its gaze, on top of the scaling to the rectangle's
// width.
constexpr float kMascotBodyShift = 1.3440859f;

void draw_rounded(Renderer& r, const Paint& paint, const RectF& rect, float radius,
                  float opacity) {
  // Painted back to front: the fill covers the part of the shadow beneath it, and the stroke goes
  // over both.
  if (paint.shadow) r.fill_rounded_rect(rect.moved(0, 3), radius, with_alpha_times(*paint.shadow, opacity));
  if (paint.fill) r.fill_rounded_rect(rect, radius, with_alpha_times(*paint.fill, opacity));
  if (paint.stroke) {
    r.stroke_rounded_rect(rect, radius, with_alpha_times(*paint.stroke, opacity),
                          paint.stroke_width);
  }
}

void draw_text_item(Canvas& canvas, const TextContent& text, const RectF& rect, float p,
                    float opacity) {
  Renderer& r = canvas.renderer();
  const Color red = with_alpha_times(kStruckRed, opacity);
  for (const TextRun& run : text.runs) {
    // Struck red replaces the selection blend entirely; otherwise p = 0 gives colour A and p = 1
    // colour B.
    const Color color = run.struck ? red : with_alpha_times(lerp(run.color_a, run.color_b, p), opacity);
    const PointF at{rect.x + run.x, rect.y + run.y};
    if (run.emoji) {
      const std::string key = std::string(kGlyphPrefix) + *run.emoji;
      const BitmapEntry* entry = canvas.glyph_bitmap(key, pixel_size(run.size, canvas.dpi_scale()));
      // An emoji without a bitmap leaves its place blank, yet a struck run still gets its line
      // below. The bitmap is drawn at its own size in DIPs, not stretched to run.size.
      if (entry && !entry->bitmaps.empty()) {
        const Bitmap& bitmap = *entry->bitmaps.front();
        const SizeF size = bitmap.size_dips();
        r.draw_bitmap(bitmap, {at.x, at.y, size.w, size.h}, opacity);
      }
    } else if (run.layout) {
      r.draw_text(*run.layout, at, color);
    }
    if (run.struck) {
      // The line's top sits at 62% of the baseline distance: 12.4 DIPs down for a baseline of 20.
      // The radius is half the thickness, which rounds the ends.
      r.fill_rounded_rect({at.x, at.y + 0.62f * run.baseline, run.width, 1.4f}, 0.7f, red);
    }
  }
}

void draw_image_item(Canvas& canvas, const ImageContent& image, const RectF& rect, double time,
                     float opacity) {
  const BitmapEntry* entry =
      canvas.glyph_bitmap(image.path, pixel_size(rect.h, canvas.dpi_scale()));
  if (!entry || entry->bitmaps.empty()) return;
  const double ticks = std::floor(time * kImageFramesPerSecond);
  // The range is settled before the cast, since converting a double outside 64 bits is undefined.
  // Negative and NaN times give frame 0. Within range, time 0.3 gives floor(4.5) = 4, which in a
  // four-frame image wraps to frame 0.
  const std::uint64_t counter = ticks > 0 ? (ticks >= 1.8e19 ? ~0ull : std::uint64_t(ticks)) : 0;
  const Bitmap& bitmap = *entry->bitmaps[counter % entry->bitmaps.size()];
  const SizeF size = bitmap.size_dips();
  // Keeps zero and NaN sizes out of the divisions below.
  if (!(size.w > 0 && size.h > 0)) return;
  // The smaller ratio fits the whole image and keeps its proportions: 200 x 100 in a 50 x 50
  // rectangle scales by 0.25 to 50 x 25, then moves down 12.5 to the centre.
  const float s = std::min(rect.w / size.w, rect.h / size.h);
  const float w = size.w * s, h = size.h * s;
  canvas.renderer().draw_bitmap(bitmap, {rect.x + (rect.w - w) / 2, rect.y + (rect.h - h) / 2, w, h},
                                opacity);
}

void draw_mascot_item(Canvas& canvas, const MascotContent& mascot, const RectF& rect,
                      const MascotPose& pose, float opacity) {
  const float scale = canvas.dpi_scale();
  const std::uint32_t width = pixel_size(rect.w, scale);
  MascotResources& res = canvas.mascot();
  // Must come before the tint lookup: a change of width replaces res.mask and empties res.tinted
  // through the same canvas resources that `res` refers to.
  if (!ensure_mascot_mask(canvas, width)) return;
  const BitmapRef bitmap = tinted_mascot(canvas.renderer(), *res.mask, res.tinted, mascot.color, scale);
  if (!bitmap) return;
  draw_mascot(canvas.renderer(), *bitmap, res.mask->width, res.mask->height, rect, pose, opacity);
}

}  // namespace

void draw_items(std::span<const DrawEntry> list, Canvas& canvas, const DrawContext& context) {
  Renderer& r = canvas.renderer();
  const PointF o = context.origin;
  bool highlight_done = false;
  for (const DrawEntry& entry : list) {
    const SceneItem& item = *entry.item;
    // Stands ahead of the skips below, so an invisible or clipped-out item of layer 2 still brings
    // the highlight in. The flag is set even without a highlight, and a list with no such item
    // draws none.
    if (!highlight_done && item.layer >= 2) {
      highlight_done = true;
      if (context.highlight && context.highlight_rect) {
        const Highlight& hl = *context.highlight;
        if (hl.clip) r.push_clip(hl.clip->moved(o.x, o.y));
        draw_shape(r, hl.outline, hl.paint, context.highlight_rect->moved(o.x, o.y), 1.0f);
        if (hl.clip) r.pop_clip();
      }
    }
    if (context.static_pass && is_animated(item)) continue;
    const ItemFade fade = item_fade_at(*entry.transition, context.time);
    if (fade.opacity <= 0) continue;
    // The fade's slide moves the item but not its clip, so an item sliding in stays cut at the
    // fixed edge.
    RectF rect = item_rect_at(*entry.transition, context.time).moved(o.x, o.y + fade.slide);
    if (item.clip) {
      const RectF clip = item.clip->moved(o.x, o.y);
      // Leaves before push_clip, which keeps pushes and pops paired. Only the vertical extent is
      // compared, and rectangles that just touch are still drawn.
      if (clip.y > rect.bottom() || rect.y > clip.bottom()) continue;
      r.push_clip(clip);
    }
    const float p = selected_value_at(*entry.transition, context.time);
    if (const auto* shape = std::get_if<ShapeContent>(&item.content)) {
      draw_shape(r, shape->outline, shape->paint, rect, fade.opacity);
    } else if (const auto* mascot = std::get_if<MascotContent>(&item.content)) {
      draw_mascot_item(canvas, *mascot, rect, context.pose, fade.opacity);
    } else if (const auto* text = std::get_if<TextContent>(&item.content)) {
      draw_text_item(canvas, *text, rect, p, fade.opacity);
    } else if (const auto* image = std::get_if<ImageContent>(&item.content)) {
      draw_image_item(canvas, *image, rect, context.time, fade.opacity);
    } else if (const auto* icon = std::get_if<IconContent>(&item.content)) {
      draw_icon(r, *icon, rect, p, fade.opacity);
    }
    if (item.clip) r.pop_clip();
  }
}

void draw_shape(Renderer& r, const ShapeOutline& outline, const Paint& paint, const RectF& rect,
                float opacity) {
  switch (outline.kind) {
    case ShapeOutline::kCallout: {
      const Path path = callout_path(outline, rect);
      if (paint.fill) r.fill_path(path, with_alpha_times(*paint.fill, opacity));
      if (paint.stroke && paint.stroke_width > 0) {
        r.stroke_path(path, with_alpha_times(*paint.stroke, opacity), paint.stroke_width);
      }
      return;
    }
    case ShapeOutline::kPill: return draw_rounded(r, paint, rect, rect.h * 0.5f, opacity);
    default: return draw_rounded(r, paint, rect, outline.a, opacity);
  }
}

Path callout_path(const ShapeOutline& outline, const RectF& rect) {
  const float r = outline.a, d = outline.b, c = outline.c;
  const float x = rect.x, y = rect.y, w = rect.w, h = rect.h;
  const float R = x + w, B = y + h;
  Path path;
  if (outline.flag) {
    const float T = y + d;
    // Keeps the pointer's left foot, X - 10, from running into the corner arc. The upper bound is
    // applied last and wins when the bounds cross: with r = 10 and w = 30 they are 20 and 10, and
    // X becomes x + 10.
    const float X = x + std::min(std::max(c, r + 10), w - r - 10);
    path.move_to({x + r, T});
    path.line_to({X - 10, T});
    path.quad_to({X - 6, y - 1}, {X - 3, y + 1.5f});
    path.line_to({X + 8, T});
    path.line_to({R - r, T});
    path.arc_to({R, T + r}, r);
    path.line_to({R, B - r});
    path.arc_to({R - r, B}, r);
    path.line_to({x + r, B});
    path.arc_to({x, B - r}, r);
    path.line_to({x, T + r});
    path.arc_to({x + r, T}, r);
  } else {
    const float L = x + d;
    // The same limiting along the left edge, where c is measured down from the top of the
    // rectangle.
    const float Y = y + std::min(std::max(c, r + 8), h - r - 8);
    path.move_to({L + r, y});
    path.line_to({R - r, y});
    path.arc_to({R, y + r}, r);
    path.line_to({R, B - r});
    path.arc_to({R - r, B}, r);
    path.line_to({L + r, B});
    path.arc_to({L, B - r}, r);
    path.line_to({L, Y + 6});
    path.quad_to({x - 1, Y + 6.5f}, {x + 1.5f, Y + 4});
    path.line_to({L, Y - 10});
    path.line_to({L, y + r});
    path.arc_to({L + r, y}, r);
  }
  path.close();
  return path;
}

Path command_path(PointF origin, PointF scale, std::span<const PathCommand> commands) {
  const auto at = [&](float px, float py) {
    // Scaling comes before the move, so `origin` is in destination units and is not scaled itself.
    return PointF{px * scale.x + origin.x, py * scale.y + origin.y};
  };
  Path path;
  bool open = false;
  for (const PathCommand& cmd : commands) {
    switch (cmd.op) {
      case 'M':
        path.move_to(at(cmd.v[0], cmd.v[1]));
        open = true;
        break;
      case 'L':
        // Lines and curves are dropped until an 'M' has begun a figure, and again after a close.
        if (open) path.line_to(at(cmd.v[0], cmd.v[1]));
        break;
      case 'Q':
        if (open) path.quad_to(at(cmd.v[0], cmd.v[1]), at(cmd.v[2], cmd.v[3]));
        break;
      default:
        if (open) path.close();
        open = false;
        break;
    }
  }
  return path;
}

void draw_path(Renderer& r, PointF origin, PointF scale, std::span<const PathCommand> commands,
               const Color& color, float width) {
  const Path path = command_path(origin, scale, commands);
  // The stroke width is passed on as given; `scale` affects the points alone.
  if (!path.elements.empty()) r.stroke_path(path, color, width);
}

void draw_mascot(Renderer& r, const Bitmap& bitmap, std::uint32_t bw, std::uint32_t bh,
                 const RectF& rect, const MascotPose& pose, float opacity, const Affine& base) {
  if (bw == 0 || bh == 0) return;
  const float x = rect.x, y = rect.y, w = rect.w;
  const float f = w / 100.0f;
  // The tilt turns about the centre of a square of side w, then the shift is applied, then `base`.
  // Shifting after the rotation keeps sway horizontal and bob vertical whatever the tilt. Body and
  // eyes are both drawn under this transform and so move together.
  const Affine transform =
      Affine::rotation(pose.tilt, {x + w / 2, y + w / 2})
          .then(Affine::translation(pose.sway_x * kMascotBodyShift * f,
                                    pose.bob_y * kMascotBodyShift * f))
          .then(base);
  r.set_transform(transform);
  // The height follows the mask's proportions and rect.h is not read: a 100 x 80 mask at w = 50 is
  // 40 high and starts 5 below rect.y.
  const float h = w * float(bh) / float(bw);
  r.draw_bitmap(bitmap, {x, y + (w - h) / 2, w, h}, opacity);
  const Color white{1, 1, 1, opacity};
  // Eye positions are in hundredths of the width, so they scale with the mascot. Openness shrinks
  // only the vertical radius.
  const float eye_y = (62 + pose.gaze_y) * f + y;
  r.fill_ellipse({(36.2f + pose.gaze_x) * f + x, eye_y}, 7 * f, 12 * f * pose.openness, white);
  r.fill_ellipse({(67 + pose.gaze_x) * f + x, eye_y}, 7 * f, 12 * f * pose.openness, white);
  r.set_transform(base);
}

std::vector<std::uint8_t> tint_mask(std::span<const std::uint8_t> mask, const Color& color) {
  const auto channel = [](float c, std::uint8_t a) {
    return std::uint8_t(std::clamp(std::round(double(c) * a), 0.0, 255.0));
  };
  std::vector<std::uint8_t> out(mask.size() * 4);
  for (size_t i = 0; i < mask.size(); ++i) {
    const std::uint8_t a = mask[i];
    out[4 * i] = channel(color.b, a);
    out[4 * i + 1] = channel(color.g, a);
    out[4 * i + 2] = channel(color.r, a);
    out[4 * i + 3] = a;
  }
  return out;
}

std::uint32_t mascot_color_key(const Color& color) {
  const auto byte = [](float c) {
    // The comparisons limit the value before the cast and send NaN to 0. Colours that truncate to
    // the same bytes share one tinted bitmap.
    const float v = c * 255.0f;
    return std::uint32_t(v > 0 ? (v < 255 ? v : 255) : 0);
  };
  return byte(color.r) << 16 | byte(color.g) << 8 | byte(color.b);
}

std::uint32_t pixel_size(float dips, float scale) {
  const double px = std::round(double(dips) * scale);
  // Written as a negation so that NaN, which fails every comparison, also gives 1.
  if (!(px >= 1)) return 1;
  return px >= 4294967295.0 ? 0xFFFFFFFFu : std::uint32_t(px);
}

bool ensure_mascot_mask(Canvas& canvas, std::uint32_t width) {
  MascotResources& mascot = canvas.mascot();
  if (mascot.mask && mascot.mask->width == width) return true;
  // Tints go even if the new mask then fails, because they were made from the old one. A failure
  // leaves the mask null, so the next call tries again.
  mascot.tinted.clear();
  mascot.mask.reset();
  if (ProcessDrawing* shared = canvas.process_drawing()) {
    mascot.mask = shared->mascot_mask(width);
  } else if (core::Result<MascotMask> mask = load_mascot_mask(width)) {
    mascot.mask = std::make_shared<const MascotMask>(std::move(*mask));
  }
  return mascot.mask != nullptr;
}

BitmapRef tinted_mascot(Renderer& renderer, const MascotMask& mask, TintedBitmaps& list,
                        const Color& color, float scale) {
  const std::uint32_t key = mascot_color_key(color);
  for (const auto& [k, bitmap] : list) {
    // Neither the mask nor `scale` is part of the key, so a list may hold the tints of just one
    // mask at one scale.
    if (k == key) return bitmap;
  }
  const std::vector<std::uint8_t> pixels = tint_mask(mask.alpha, color);
  BitmapRef bitmap = renderer.create_bitmap(pixels.data(), mask.width, mask.height, scale);
  // A failed creation is not remembered; the next draw tries again.
  if (bitmap) list.emplace_back(key, bitmap);
  return bitmap;
}

void draw_fake_text(Renderer& r, const FakeTextLayout& layout, PointF origin, const Color& color) {
  for (const RectF& box : layout.boxes()) r.fill_rounded_rect(box.moved(origin.x, origin.y), 0, color);
}

}  // namespace kiv::ui
