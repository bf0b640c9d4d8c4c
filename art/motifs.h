// The pictures of the keyboard's own art, drawn with any renderer: one
// motif per sticker, one animated scene per GIF. Used by the art generator
// only.
#pragma once

#include <cstdint>

#include "ui/src/geometry.h"
#include "ui/src/renderer.h"
#include "ui/src/text_engine.h"

namespace kiv::art {

enum class Motif { kHeart, kFlower, kCake, kLaugh, kSmile, kCheck, kWave, kMoon, kSad, kAngry, kCup, kStar, kFlag };

// Draws `motif` in white (and a few accents) centred on `centre`, about
// 2 x `radius` across; `tile` is the colour behind it.
void draw_motif(ui::Renderer& r, Motif motif, ui::PointF centre, float radius, std::uint32_t tile);

enum class GifScene { kLaugh, kHearts, kThanks, kParty, kRain, kWave };

// One frame of `scene` at `phase` (0 to 1, the loop's start to its end) on
// a frame of `size` DIPs whose background is already filled.
void draw_scene(ui::Renderer& r, ui::TextEngine& text, GifScene scene, float phase, ui::SizeF size);

}  // namespace kiv::art
