// The software pass of idle frames and the windows' drop shadow.
//
// On idle frames in which only mascots and GIFs change, a window does not
// redraw its scene: the static pass is drawn once and saved as the canvas's
// idle frame; each later frame restores the saved pixels inside the damaged
// rectangles, blends the current frames of the animated items over them and
// redoes the shadow in their neighbourhood (ui/src/shadow.h). Runs on the
// window's UI thread.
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

}  // namespace kiv::ui
