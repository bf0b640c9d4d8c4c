// Drawing scene items through a Renderer: the draw list of a frame, the
// shapes and callouts, vector paths, the tinted mascot with its eyes, text
// runs (laid out, emoji, struck), images and their animation frames, and the
// five tab icons. Runs on the window's UI thread inside its paint step.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ui/src/canvas.h"
#include "ui/src/palette.h"
#include "ui/src/renderer.h"
#include "ui/src/scene.h"
#include "ui/src/transition.h"

namespace kiv::ui {

// One entry of a frame's draw list: an item and its animation state.
struct DrawEntry {
  const SceneItem* item;
  const ItemTransition* transition;
};

struct DrawContext {
  PointF origin;  // the content origin; its y includes the window's slide
  double time = 0;
  const Highlight* highlight = nullptr;
  std::optional<RectF> highlight_rect;  // its current animated rectangle
  MascotPose pose;
  // The static pass skips mascots and ".gif" images, which the software
  // pass composes per frame.
  bool static_pass = false;
};

// Draws the list in order (sorted by layer by the caller). The highlight is
// drawn once, before the first item of layer 2 or above; an item with
// opacity <= 0 is skipped before any clip, and one whose clip lies wholly
// above or below it is skipped.
void draw_items(std::span<const DrawEntry> list, Canvas& canvas, const DrawContext& context);

// A shape item or the highlight. Rounded rectangles and pills: shadow (3 DIPs
// down), fill, stroke. Callouts: fill and stroke of the outline path, no shadow.
void draw_shape(Renderer& renderer, const ShapeOutline& outline, const Paint& paint,
                const RectF& rect, float opacity);

// The closed outline of a callout: a rounded rectangle with a pointer on its
// top edge (flag set) or its left edge.
Path callout_path(const ShapeOutline& outline, const RectF& rect);

// A vector path given as commands: 77 "M" begins a figure, 76 "L" a line,
// 81 "Q" a quadratic (control point, end point); any other code closes the
// open figure. Points are multiplied by `scale` and moved by `origin`.
struct PathCommand {
  std::uint32_t op;
  float v[4];
};
Path command_path(PointF origin, PointF scale, std::span<const PathCommand> commands);
void draw_path(Renderer& renderer, PointF origin, PointF scale,
               std::span<const PathCommand> commands, const Color& color, float width);

// The tinted mascot bitmap (bw x bh pixels) in `rect` under the pose, with
// its eyes; `base` is the transform the drawing returns to.
void draw_mascot(Renderer& renderer, const Bitmap& bitmap, std::uint32_t bw, std::uint32_t bh,
                 const RectF& rect, const MascotPose& pose, float opacity,
                 const Affine& base = {});

// Premultiplied BGRA pixels of the mask in a colour:
// (round(b x a), round(g x a), round(r x a), a) per mask byte a.
std::vector<std::uint8_t> tint_mask(std::span<const std::uint8_t> mask, const Color& color);

// (r x 255) << 16 | (g x 255) << 8 | (b x 255), each truncated; alpha is not
// part of it.
std::uint32_t mascot_color_key(const Color& color);

// max(round(dips x scale), 1) pixels, saturating: the pixel size that
// glyphs, images and mascot masks are asked for at.
std::uint32_t pixel_size(float dips, float scale);

// Makes sure the canvas's mascot mask is `width` pixels wide, the one the
// process's drawing shares when there is one; a new mask releases the
// tinted bitmaps made from the old one. False when the mask cannot be made
// (the mascot is then not drawn).
bool ensure_mascot_mask(Canvas& canvas, std::uint32_t width);

// The bitmap of the mask in a colour from `list`, made on `renderer` at
// `scale` when missing; none when it cannot be made.
BitmapRef tinted_mascot(Renderer& renderer, const MascotMask& mask, TintedBitmaps& list,
                        const Color& color, float scale);

// One of the five tab icons centred in `rect`, in colour A to B by p.
void draw_icon(Renderer& renderer, const IconContent& icon, const RectF& rect, float p,
               float opacity);

// How a renderer draws a FakeTextLayout: one filled box per scalar.
void draw_fake_text(Renderer& renderer, const class FakeTextLayout& layout, PointF origin,
                    const Color& color);

inline constexpr Color kStruckRed{0.86f, 0.15f, 0.15f, 1.0f};
inline constexpr double kImageFramesPerSecond = 15;

}  // namespace kiv::ui
