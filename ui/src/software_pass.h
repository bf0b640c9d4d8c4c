// The software pass of idle frames and the windows' drop shadow.
//
// On idle frames in which only mascots and GIFs change, a window does not
// redraw its scene: the static pass is drawn once and saved as the canvas's
// idle frame; each later frame restores the saved pixels inside the damaged
// rectangles, blends the current frames of the animated items over them and
// redoes the shadow in their neighbourhood. Runs on the window's UI thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "ui/src/canvas.h"
#include "ui/src/palette.h"

namespace kiv::ui {

// A GIF item (its rectangle offset by the content origin, in DIPs).
struct AnimatedImage {
  std::string key;
  RectF rect;
  std::uint64_t frame = 0;  // the window's 15-per-second frame counter
  std::optional<RectF> clip;
};

struct AnimatedMascot {
  RectF rect;
  Color color;
  MascotPose pose;
};

using AnimatedEntry = std::variant<AnimatedImage, AnimatedMascot>;

// Pixels to blend at (x, y): frames->at(index), cut to `clip` when present.
struct AnimatedDraw {
  FrameList frames;
  size_t index = 0;
  std::optional<PixelRect> clip;
  std::int32_t x = 0, y = 0;
};

// The next draw for the remaining entries (consumed from the front), or none
// when they are exhausted. Entries that overlap no damaged rectangle, whose
// frames are still being rendered or whose mascot cannot be drawn yield
// nothing and are skipped.
std::optional<AnimatedDraw> next_animated_draw(Canvas& canvas,
                                               std::span<const AnimatedEntry>& remaining,
                                               std::span<const PixelRect> damage);

// The pass over the canvas's idle frame: restore, blend, shadow. `damage`
// none means the whole surface. Does nothing without a surface or an idle
// frame of the surface's size.
void draw_scene(Canvas& canvas, std::span<const AnimatedEntry> entries,
                const std::optional<std::vector<PixelRect>>& damage, float shadow_opacity);

// The shadow of the whole surface under its content: its alpha blurred three
// times each way with max(round(radius), 1), moved `offset` rows down and
// laid under the pixels at `opacity`; colour bytes are left alone, so the
// shadow is black behind premultiplied content.
void drop_shadow(const PixelView& pixels, float radius, std::int32_t offset, float opacity,
                 std::vector<float>& scratch_a, std::vector<float>& scratch_b);

// drop_shadow with `radius` in pixels, which also fills the surface's alpha
// plane from the pixels. The blur is the one kept in the surface's shadow
// cache when the pixels' alpha bytes, the size and the radius are those it
// was made from; otherwise it is made anew and kept.
void shadow_whole_surface(SoftwareSurface& soft, const PixelView& pixels, std::int32_t radius,
                          std::int32_t offset, float opacity);

// One running-sum box blur of radius r along rows or columns; values outside
// count as 0.
void box_blur(const float* source, float* target, std::int32_t width, std::int32_t height,
              std::int32_t radius, bool horizontal);

// The shadow's radius and offset in pixels at a DPI scale.
std::int32_t shadow_radius(float scale);
std::int32_t shadow_offset(float scale);

}  // namespace kiv::ui
