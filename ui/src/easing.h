// Cubic Bézier easing curves from (0, 0) to (1, 1), as CSS cubic-bezier
// timing functions, and the curves and durations of the pop-ups' animation.
#pragma once

namespace kiv::ui {

struct Easing {
  float x1, y1, x2, y2;
};

inline constexpr Easing kShowCurve{0.22f, 0.61f, 0.36f, 1.0f};  // window show, item appear
inline constexpr Easing kHideCurve{0.42f, 0.0f, 0.58f, 1.0f};   // window hide, item disappear
inline constexpr Easing kMoveCurve{0.42f, 0.0f, 0.22f, 1.0f};   // moves, fades, glides

inline constexpr double kShowSeconds = 0.36;
inline constexpr double kHideSeconds = 0.16;
inline constexpr double kMoveSeconds = 0.4;
inline constexpr double kSelectedFadeSeconds = 0.24;
inline constexpr double kHighlightSeconds = 0.24;
inline constexpr double kHighlightChangedSeconds = 0.4;
inline constexpr double kWindowGlideSeconds = 0.4;
inline constexpr double kResizeHoldSeconds = 0.45;

// "Never": no move, fade or glide is running.
inline constexpr double kNever = -1.7976931348623157e308;

// The curve at input u (clamped to [0, 1]), solved by 24 steps of bisection
// in 32-bit floats: fixed cost, no allocation.
float ease(const Easing& curve, double u);

// The curve at (now - start) / duration.
inline float ease_since(const Easing& curve, double now, double start, double duration) {
  return ease(curve, (now - start) / duration);
}

}  // namespace kiv::ui
