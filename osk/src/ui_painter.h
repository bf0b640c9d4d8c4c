// The on-screen keyboard's paint plan drawn with ui's drawing seam: a
// Renderer (the cairo one on Linux) for the background and the keys, and a
// TextEngine (pango) for the labels and headers, so conjuncts and signs on
// dotted circles come out as the script wants them. The plan is in device
// pixels, so a frame is drawn at scale 1.
//
// Key outlines cover columns left to right - 1 and rows top to bottom - 1,
// as GDI's RoundRect draws them, so the picture matches the hit rectangles.
// A label is laid out in the face its font names (the engine maps the
// Windows faces to its own), centred in its key or put at the top-left of
// its header band, and clipped to that rectangle. Used on the UI thread;
// nothing is kept between two paints.
#pragma once

#include "osk/src/paint.h"
#include "ui/src/renderer.h"
#include "ui/src/text_engine.h"

namespace kiv::osk {

// Draws every command in order into the renderer's frame; texts only when
// there is an engine to lay them out.
void draw_plan(ui::Renderer& renderer, ui::TextEngine* text, const PaintPlan& plan);

// A frame of `client` pixels with the plan drawn on it, for the renderer's
// pixels(); false when the renderer cannot make the frame.
bool paint_frame(ui::Renderer& renderer, ui::TextEngine* text, const PaintPlan& plan,
                 ui::PixelSize client);

}  // namespace kiv::osk
