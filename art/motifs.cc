/*
 * Draws the sticker pictures and the GIF scenes from simple shapes. Sizes are fractions of a
 * radius `s` around a centre, with y growing downwards, so a motif scales as a whole, apart from a
 * few fixed corner radii and line widths. Shapes are painted back to front, and later ones often
 * hide parts of earlier ones, so the order of calls matters. Scenes reuse the same helpers and
 * motifs, and take their motion from the phase alone; no state is kept between frames.
 */
#include "art/motifs.h"

#include <cmath>
#include <numbers>

namespace kiv::art {

namespace {

using ui::PointF;
using ui::rgb_hex;

constexpr float kPi = std::numbers::pi_v<float>;
const ui::Color kWhite = rgb_hex(0xFFFFFF);

// Starts at the notch, runs down the left side to the tip 0.85 s below the centre and back up the
// right. The two halves mirror each other, so a change to one x offset needs its opposite on the
// other side.
ui::Path heart_path(PointF c, float s) {
  ui::Path p;
  p.move_to({c.x, c.y - 0.45f * s});
  p.quad_to({c.x - 0.1f * s, c.y - s}, {c.x - 0.55f * s, c.y - 0.85f * s});
  p.quad_to({c.x - 1.05f * s, c.y - 0.55f * s}, {c.x - 0.75f * s, c.y});
  p.quad_to({c.x - 0.45f * s, c.y + 0.45f * s}, {c.x, c.y + 0.85f * s});
  p.quad_to({c.x + 0.45f * s, c.y + 0.45f * s}, {c.x + 0.75f * s, c.y});
  p.quad_to({c.x + 1.05f * s, c.y - 0.55f * s}, {c.x + 0.55f * s, c.y - 0.85f * s});
  p.quad_to({c.x + 0.1f * s, c.y - s}, {c.x, c.y - 0.45f * s});
  p.close();
  return p;
}

ui::Path star_path(PointF c, float outer, float inner, float turn) {
  ui::Path p;
  for (int i = 0; i < 10; ++i) {
    // Ten points 36 degrees apart, starting straight up and alternating outer and inner. A `turn`
    // of 72 degrees therefore gives the same star again.
    const float a = -kPi / 2 + turn + float(i) * kPi / 5;
    const float rr = i % 2 == 0 ? outer : inner;
    const PointF q{c.x + rr * std::cos(a), c.y + rr * std::sin(a)};
    if (i == 0) {
      p.move_to(q);
    } else {
      p.line_to(q);
    }
  }
  p.close();
  return p;
}

// A round face: `mouth` > 0 smiles, < 0 frowns, 0 laughs open.
void face(ui::Renderer& r, PointF c, float s, float mouth, std::uint32_t ink, bool brows) {
  const ui::Color eye = rgb_hex(ink);
  r.fill_ellipse(c, s, s, rgb_hex(0xFFD54A));
  r.stroke_ellipse(c, s, s, rgb_hex(0xFFFFFF), 4);
  r.fill_ellipse({c.x - 0.35f * s, c.y - 0.25f * s}, 0.1f * s, 0.14f * s, eye);
  r.fill_ellipse({c.x + 0.35f * s, c.y - 0.25f * s}, 0.1f * s, 0.14f * s, eye);
  if (brows) {
    ui::Path b;
    // The outer ends are higher than the inner ones, which makes the angry slant. Both brows are
    // separate strokes of one path.
    b.move_to({c.x - 0.55f * s, c.y - 0.55f * s});
    b.line_to({c.x - 0.2f * s, c.y - 0.4f * s});
    b.move_to({c.x + 0.55f * s, c.y - 0.55f * s});
    b.line_to({c.x + 0.2f * s, c.y - 0.4f * s});
    r.stroke_path(b, eye, 0.08f * s);
  }
  ui::Path m;
  // An exact comparison: only a literal 0 gets the filled mouth, and a small nonzero value draws a
  // nearly straight line.
  if (mouth == 0) {
    m.move_to({c.x - 0.5f * s, c.y + 0.15f * s});
    m.quad_to({c.x, c.y + 0.95f * s}, {c.x + 0.5f * s, c.y + 0.15f * s});
    m.close();
    r.fill_path(m, rgb_hex(0x8C2A1C));
    return;
  }
  m.move_to({c.x - 0.45f * s, c.y + 0.35f * s});
  // A quadratic curve reaches only halfway to its control point: `mouth` 1 puts the middle at 0.55
  // s below the centre, -1 at 0.15 s, with the corners at 0.35 s.
  m.quad_to({c.x, c.y + (0.35f + 0.4f * mouth) * s}, {c.x + 0.45f * s, c.y + 0.35f * s});
  r.stroke_path(m, eye, 0.09f * s);
}

void moon(ui::Renderer& r, PointF c, float s, std::uint32_t behind) {
  r.fill_ellipse(c, s, s, rgb_hex(0xFFE38A));
  // The crescent is made by covering part of the disc with a second one, which reaches 0.25 s past
  // the first. `behind` must therefore be the flat colour really there, or the cover shows.
  r.fill_ellipse({c.x + 0.4f * s, c.y - 0.2f * s}, 0.85f * s, 0.85f * s, rgb_hex(behind));
  r.fill_path(star_path({c.x + 0.65f * s, c.y - 0.05f * s}, 0.28f * s, 0.12f * s, 0), kWhite);
}

}  // namespace

void draw_motif(ui::Renderer& r, Motif motif, PointF c, float s, std::uint32_t tile) {
  switch (motif) {
    case Motif::kHeart:
      r.fill_path(heart_path(c, s), kWhite);
      break;
    case Motif::kFlower:
      for (int i = 0; i < 6; ++i) {
        const float a = float(i) * kPi / 3;
        // Petals sit 0.55 s out with radius 0.4 s, so the flower reaches 0.95 s. The yellow centre
        // comes after them to cover where they meet.
        r.fill_ellipse({c.x + 0.55f * s * std::cos(a), c.y + 0.55f * s * std::sin(a)}, 0.4f * s, 0.4f * s, kWhite);
      }
      r.fill_ellipse(c, 0.38f * s, 0.38f * s, rgb_hex(0xFFC83D));
      break;
    case Motif::kCake:
      r.fill_rounded_rect({c.x - s, c.y - 0.1f * s, 2 * s, 0.95f * s}, 10, kWhite);
      r.fill_rounded_rect({c.x - s, c.y + 0.2f * s, 2 * s, 0.18f * s}, 0, rgb_hex(0xF7A8C8));
      for (int i = -1; i <= 1; ++i) {
        const float x = c.x + float(i) * 0.55f * s;
        r.fill_rounded_rect({x - 0.07f * s, c.y - 0.6f * s, 0.14f * s, 0.5f * s}, 3, rgb_hex(0xFFE38A));
        // The flame spans 0.86 s to 0.58 s above the centre and so overlaps the candle's top at
        // 0.6 s.
        r.fill_ellipse({x, c.y - 0.72f * s}, 0.09f * s, 0.14f * s, rgb_hex(0xFFB02E));
      }
      break;
    case Motif::kLaugh:
      face(r, c, s, 0, 0x5A3A10, false);
      break;
    case Motif::kSmile:
      face(r, c, s, 1, 0x5A3A10, false);
      break;
    case Motif::kSad:
      face(r, c, s, -1, 0x3A3A5A, false);
      r.fill_ellipse({c.x + 0.4f * s, c.y + 0.1f * s}, 0.08f * s, 0.14f * s, rgb_hex(0x6EC6FF));
      break;
    case Motif::kAngry:
      face(r, c, s, -1, 0x5A1A10, true);
      break;
    case Motif::kCheck: {
      r.fill_ellipse(c, s, s, kWhite);
      ui::Path t;
      t.move_to({c.x - 0.5f * s, c.y});
      t.line_to({c.x - 0.12f * s, c.y + 0.38f * s});
      t.line_to({c.x + 0.55f * s, c.y - 0.38f * s});
      // The tick takes the tile's colour, so it looks cut out of the white disc.
      r.stroke_path(t, rgb_hex(tile), 0.2f * s);
      break;
    }
    case Motif::kWave: {
      r.fill_rounded_rect({c.x - 0.5f * s, c.y - 0.2f * s, s, 1.1f * s}, 0.3f * s, kWhite);
      for (int i = 0; i < 4; ++i) {
        const float x = c.x - 0.45f * s + float(i) * 0.3f * s;
        r.fill_rounded_rect({x, c.y - 0.95f * s + (i == 0 || i == 3 ? 0.2f * s : 0), 0.24f * s, 0.9f * s}, 0.12f * s,
                            kWhite);
      }
      r.fill_rounded_rect({c.x - 0.95f * s, c.y - 0.1f * s, 0.55f * s, 0.24f * s}, 0.12f * s, kWhite);
      break;
    }
    case Motif::kMoon:
      moon(r, c, s, tile);
      break;
    case Motif::kCup: {
      r.fill_rounded_rect({c.x - 0.7f * s, c.y - 0.3f * s, 1.3f * s, 1.0f * s}, 0.25f * s, kWhite);
      // The ring's left part runs into the cup, white on white, so only the part beyond the cup's
      // edge reads as a handle.
      r.stroke_ellipse({c.x + 0.7f * s, c.y + 0.15f * s}, 0.28f * s, 0.26f * s, kWhite, 0.12f * s);
      ui::Path steam;
      for (int i = -1; i <= 1; ++i) {
        const float x = c.x - 0.05f * s + float(i) * 0.35f * s;
        steam.move_to({x, c.y - 0.45f * s});
        steam.quad_to({x + 0.2f * s, c.y - 0.7f * s}, {x, c.y - 0.95f * s});
      }
      r.stroke_path(steam, kWhite, 0.08f * s);
      break;
    }
    case Motif::kStar:
      r.fill_path(star_path(c, s, 0.45f * s, 0), rgb_hex(0xFFE38A));
      break;
    case Motif::kFlag:
      r.fill_rounded_rect({c.x - s, c.y - 0.65f * s, 2 * s, 1.3f * s}, 6, rgb_hex(0x006A4E));
      r.fill_ellipse({c.x - 0.1f * s, c.y}, 0.42f * s, 0.42f * s, rgb_hex(0xF42A41));
      // The outline is last, so that it lies over the edge of the green field.
      r.stroke_rounded_rect({c.x - s, c.y - 0.65f * s, 2 * s, 1.3f * s}, 6, kWhite, 4);
      break;
  }
}

void draw_scene(ui::Renderer& r, ui::TextEngine& text, GifScene scene, float t, ui::SizeF size) {
  const PointF mid{size.w / 2, size.h / 2};
  // One full sine per loop, equal at phase 0 and 1, so what follows it has no jump at the seam.
  const float swing = std::sin(2 * kPi * t);
  switch (scene) {
    case GifScene::kLaugh:
      // The face bobs once per loop but swells twice, as fabs makes both halves of the sine
      // positive: radius 48 to 51.
      face(r, {mid.x, mid.y + 4 * swing}, 48 + 3 * std::fabs(swing), 0, 0x5A3A10, false);
      r.fill_ellipse({mid.x - 40, mid.y - 2}, 6, 9 + 3 * std::fabs(swing), rgb_hex(0x6EC6FF));
      r.fill_ellipse({mid.x + 40, mid.y - 2}, 6, 9 + 3 * std::fabs(swing), rgb_hex(0x6EC6FF));
      break;
    case GifScene::kHearts:
      for (int i = 0; i < 5; ++i) {
        const float phase = std::fmod(t + float(i) / 5, 1.0f);
        const float x = 24 + float(i) * 38 + 8 * std::sin(2 * kPi * (phase + float(i) * 0.3f));
        // On a frame 150 high a heart rises from y 170 to -20. The largest has size 20, so it is
        // out of sight at both ends and the wrap of its phase isn't seen.
        const float y = size.h + 20 - phase * (size.h + 40);
        r.fill_path(heart_path({x, y}, 12 + float(i % 3) * 4), rgb_hex(i % 2 ? 0xE5574B : 0xFF7FA0));
      }
      r.fill_path(heart_path(mid, 34 + 4 * swing), rgb_hex(0xD93A4A));
      break;
    case GifScene::kThanks: {
      for (int i = 0; i < 6; ++i) {
        // Turns by 60 degrees per loop, one petal's spacing, so the last frame leads into the
        // first.
        const float a = float(i) * kPi / 3 + t * 2 * kPi / 6;
        r.fill_ellipse({mid.x + 26 * std::cos(a), 58 + 26 * std::sin(a)}, 17, 17, rgb_hex(0xFF9FB8));
      }
      r.fill_ellipse({mid.x, 58}, 16, 16, rgb_hex(0xFFC83D));
      if (const auto laid = text.layout("ধন্যবাদ", {ui::kBanglaFamily, 700, 24})) {
        r.draw_text(*laid->layout, {mid.x - laid->width / 2, 104 + 3 * swing}, rgb_hex(0x1F7A4D));
      }
      break;
    }
    case GifScene::kParty:
      for (int i = 0; i < 14; ++i) {
        const float phase = std::fmod(t + float(i * 7 % 14) / 14, 1.0f);
        const float x = 10 + float(i) * 13.5f;
        const float y = phase * (size.h + 20) - 10;
        const std::uint32_t colours[] = {0xE5574B, 0x3478C6, 0xF2A516, 0x2E9D6A, 0x8C62B8};
        r.fill_rounded_rect({x, y, 7, 11}, 2, rgb_hex(colours[i % 5]));
      }
      // Turns by 72 degrees per loop, after which the star matches itself.
      r.fill_path(star_path(mid, 40, 18, t * 2 * kPi / 5), rgb_hex(0xF2A516));
      break;
    case GifScene::kRain:
      r.fill_ellipse({mid.x - 30, 46}, 34, 24, rgb_hex(0x8FA3BF));
      r.fill_ellipse({mid.x + 14, 38}, 40, 30, rgb_hex(0x8FA3BF));
      r.fill_ellipse({mid.x + 50, 50}, 26, 20, rgb_hex(0x8FA3BF));
      for (int i = 0; i < 9; ++i) {
        // 4 and 9 share no factor, so i * 4 % 9 gives each of 0 to 8 once (0, 4, 8, 3, ...): the
        // drops are evenly spread in time, and neighbours fall far apart.
        const float phase = std::fmod(t + float(i * 4 % 9) / 9, 1.0f);
        const float x = mid.x - 60 + float(i) * 15;
        const float y = 70 + phase * 80;
        r.fill_ellipse({x, y}, 3, 7, rgb_hex(0x3478C6));
      }
      break;
    case GifScene::kWave: {
      r.fill_ellipse(mid, 62, 62, rgb_hex(0x19A2B4));
      // The pivot is 50 below the middle, under the palm's lower edge at about 40, so the hand
      // swings from the wrist.
      r.set_transform(ui::Affine::rotation(20 * swing, {mid.x, mid.y + 50}));
      draw_motif(r, Motif::kWave, mid, 44, 0x19A2B4);
      // Back to the identity, so that later drawing on this renderer isn't rotated.
      r.set_transform(ui::Affine{});
      break;
    }
  }
}

}  // namespace kiv::art
