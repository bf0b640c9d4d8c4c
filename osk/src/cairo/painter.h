// The on-screen keyboard's painter on Linux: draws the core's paint plan
// with cairo, its labels shaped by pango (HarfBuzz), so conjuncts and signs
// on dotted circles come out as the script wants them. The X11 window
// paints the plan into an image of the client area's size and copies it to
// the window in one go.
//
// The faces the plan asks for are Windows fonts; each stands for a list of
// families that ends in faces Debian ships (Noto Sans Bengali or Lohit
// Bengali for Bangla, DejaVu Sans for Latin). A font's negative height is
// its pixel size (GDI's character height, pango's absolute size). Key
// outlines cover columns left to right - 1 and rows top to bottom - 1, as
// GDI draws them, so the picture matches the hit rectangles.
//
// Used on the UI thread; nothing is kept between two paints.
#pragma once

#include <cairo.h>

#include <string_view>

#include "osk/src/cairo/cairo_handles.h"
#include "ui/src/geometry.h"
#include "osk/src/paint.h"

namespace kiv::osk {

// "Nirmala UI, Noto Sans Bengali, Lohit Bengali, sans" for the Bangla
// labels, "Segoe UI, DejaVu Sans, sans" for the Latin labels and headers.
std::string_view font_families(FontRole role);

// The pango description of a plan's font: its families, its height as an
// absolute pixel size, its weight.
FontDescription font_description(const Font& font);

// Draws every command in order onto `cr`, whose origin is the client
// area's top-left corner.
void draw_plan(cairo_t* cr, const PaintPlan& plan);

// A new image of `client` pixels (RGB, 24 bits) with the plan drawn on it.
CairoSurface paint_image(const PaintPlan& plan, ui::PixelSize client);

}  // namespace kiv::osk
