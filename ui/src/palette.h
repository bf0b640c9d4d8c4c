// The theme colours of both pop-up windows and the mascot's pose, computed
// for every frame.
#pragma once

#include <array>

#include "ui/src/geometry.h"

namespace kiv::ui {

// Eleven colours that the layouts take by index (0 highlight outline,
// 2 crown accent, 3 surface fill, 4 border, 5 word text, 7 muted text,
// 9 highlight fill, 10 highlighted text, ...) and the strength of the drop
// shadow, the only entry painting itself uses.
struct Palette {
  std::array<Color, 11> colors;
  float shadow_strength = 0;
};

Palette palette_for_theme(bool dark);

// Body offset (sway x, bob y, in hundredths of the mascot's size), tilt in
// degrees, eye offset (gaze, hundredths of the size) and eye openness
// (1 open, 0.06 nearly closed).
struct MascotPose {
  float sway_x = 0, bob_y = 0, tilt = 0, gaze_x = 0, gaze_y = 0, openness = 1;
};

// The pose at `now` (seconds): an 8-second cycle of key frames (a blink, a
// look left and a look right) over a slow sway and a quick bob.
MascotPose mascot_pose(double now);

}  // namespace kiv::ui
