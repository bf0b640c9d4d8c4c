/*
 * Supplies the colours of the dark and light themes and the mascot's pose at a given time. The
 * pose depends on the time alone: an 8-second cycle of key frames, eased from one to the next,
 * with sine waves added to the sway, bob and gaze. Nothing is kept between calls.
 */
#include "ui/src/palette.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kiv::ui {

Palette palette_for_theme(bool dark) {
  // Both branches fill the palette by position, so the two lists must keep the same order.
  if (dark) {
    return {{rgb_hex(0x12A3EA), rgb_hex(0x7CC8F5), rgb_hex(0x004A9B), rgb_hex(0x192E3F),
             rgb_hex(0x2B4459), rgb_hex(0xEDF5FF), rgb_hex(0xEDF5FF), rgb_hex(0x8DA2B5),
             rgb_hex(0x2B4459), rgb_hex(0x12A3EA, 0.22f), rgb_hex(0xFFFFFF)},
            0.45f};
  }
  return {{rgb_hex(0x12A3EA), rgb_hex(0x004A9C), rgb_hex(0x004A9B), rgb_hex(0xFFFFFF),
           rgb_hex(0xE5E5E5), rgb_hex(0x4B4B4B), rgb_hex(0x0A2140), rgb_hex(0x93A6B8),
           rgb_hex(0xCBD8E4), rgb_hex(0xD3F1FA), rgb_hex(0x004A9C)},
          0.14f};
}

namespace {

struct KeyFrame {
  float position, sway, bob, tilt, gaze_x, gaze_y, openness;
};

// The first and the last key frames are equal, so the cycle wraps without a jump.
constexpr KeyFrame kKeyFrames[] = {
    {0.0f, 0, 0, 0, 0, 0, 1},   {0.12f, 0, 0, 0, 0, 0, 1},  {0.2f, 0, 0, 0, -4, 0, 1},
    {0.29f, -3, 0, -5, -4, 0, 1}, {0.38f, 0, 0, 0, 0, 0, 1}, {0.43f, 0, 0, 0, 0, 0, 0.06f},
    {0.46f, 0, 0, 0, 0, 0, 1},  {0.57f, 0, 0, 0, 4, 0, 1},  {0.66f, 3, 0, 5, 4, 0, 1},
    {0.79f, 0, 0, 0, 0, 0, 1},  {1.0f, 0, 0, 0, 0, 0, 1},
};

}  // namespace

MascotPose mascot_pose(double now) {
  // A negative time gives a negative `p`, which the clamp below holds at the first key frame.
  const float p = float(std::fmod(now, 8.0) / 8.0);
  // Stops at the last but one key frame, so k + 1 stays in the table even if `p` rounds up to 1.
  size_t k = 0;
  while (k + 2 < std::size(kKeyFrames) && kKeyFrames[k + 1].position <= p) ++k;
  const KeyFrame& a = kKeyFrames[k];
  const KeyFrame& b = kKeyFrames[k + 1];
  const float span = b.position - a.position;
  const float s = span == 0 ? 0.0f : std::clamp((p - a.position) / span, 0.0f, 1.0f);
  // Smoothstep: the speed is zero at each key frame, and s = 0.25 gives 0.156.
  const float e = (3.0f - 2.0f * s) * s * s;
  const auto mix = [e](float va, float vb) { return va + (vb - va) * e; };
  const double tau = 2.0 * std::numbers::pi;
  MascotPose pose;
  // The waves run on `now`, not `p`: their 10 and 2.4 second periods don't divide 8, so they would
  // jump at each wrap.
  pose.sway_x = mix(a.sway, b.sway) + 4.0f * float(std::sin(tau * now / 10.0));
  pose.bob_y = mix(a.bob, b.bob) + 3.0f * float(std::sin(tau * now / 2.4));
  pose.tilt = mix(a.tilt, b.tilt);
  pose.gaze_x = mix(a.gaze_x, b.gaze_x) + 4.0f * float(std::sin(tau * now / 10.0));
  pose.gaze_y = mix(a.gaze_y, b.gaze_y) + 2.4f * float(std::sin(2.0 * tau * now / 10.0));
  pose.openness = mix(a.openness, b.openness);
  return pose;
}

}  // namespace kiv::ui
