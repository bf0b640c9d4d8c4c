/*
 * Draws a paint plan with cairo and pango, command by command in the plan's order, so later
 * commands cover earlier ones. draw_plan works on any cairo context and gives it back in the state
 * it came in; paint_image runs it on a picture in memory. Rectangles and rounded keys are plain
 * cairo paths, while texts go through one TextDrawer that lives as long as the paint and keeps its
 * layout and fonts for reuse.
 */
#include "osk/src/cairo/painter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>
#include <utility>
#include <vector>

namespace kiv::osk {

namespace {

void set_colour(cairo_t* cr, Color c) {
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// The subtraction is done in double, so coordinates far apart cannot overflow int32_t.
double width_of(const ui::PixelRect& r) { return static_cast<double>(r.right) - r.left; }
double height_of(const ui::PixelRect& r) { return static_cast<double>(r.bottom) - r.top; }

void fill_rect(cairo_t* cr, const FillRect& f) {
  cairo_rectangle(cr, f.rect.left, f.rect.top, width_of(f.rect), height_of(f.rect));
  set_colour(cr, f.color);
  cairo_fill(cr);
}

// The outline's centre line lies half a pen inside the rectangle, so a pen
// of one pixel covers exactly the columns left .. right - 1 and the rows
// top .. bottom - 1, where GDI's RoundRect draws it.
void round_rect(cairo_t* cr, const RoundRect& k) {
  // A pen of 3 pixels gives an inset of 1.5. A width of 0 or less counts as 1, here and for the
  // stroke.
  const double inset = std::max(k.outline_width, 1) / 2.0;
  const double x0 = k.rect.left + inset, y0 = k.rect.top + inset;
  const double x1 = k.rect.right - inset, y1 = k.rect.bottom - inset;
  // No room for the pen, so neither face nor outline is drawn.
  if (x1 < x0 || y1 < y0) return;
  // `corner` is the full width of the corner ellipse, as in GDI, so the radius is half of it, held
  // to half the shorter side. With corner 12, a 40 by 10 key and a pen of 1 this is min(6, 19.5,
  // 4.5) = 4.5.
  const double r = std::min({k.corner / 2.0, (x1 - x0) / 2.0, (y1 - y0) / 2.0});
  cairo_new_path(cr);
  if (r > 0) {
    // Clockwise from the top right corner; cairo joins each arc to the one before with a straight
    // line, which makes the sides.
    cairo_arc(cr, x1 - r, y0 + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x1 - r, y1 - r, r, 0, M_PI / 2);
    cairo_arc(cr, x0 + r, y1 - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
  } else {
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  }
  set_colour(cr, k.face);
  // Keeps the path for the stroke, which then covers the face's edge.
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, std::max(k.outline_width, 1));
  set_colour(cr, k.outline);
  cairo_stroke(cr);
}

// One layout serves every text of a paint; the three fonts of a plan are
// described once each.
class TextDrawer {
 public:
  explicit TextDrawer(cairo_t* cr) : cr_(cr), layout_(pango_cairo_create_layout(cr)) {
    // A line break inside a text must not start a second line.
    pango_layout_set_single_paragraph_mode(layout_.get(), TRUE);
  }

  void draw(const DrawText& t) {
    if (t.text.empty()) return;
    pango_layout_set_font_description(layout_.get(), description(t.font));
    pango_layout_set_text(layout_.get(), t.text.data(), static_cast<int>(t.text.size()));
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout_.get(), nullptr, &logical);
    // Takes off the logical box's own offset, so that the box and not the layout's origin meets
    // the rectangle's corner.
    int64_t x = t.rect.left - logical.x;
    int64_t y = t.rect.top - logical.y;
    if (t.placement == TextPlacement::kCentred) {
      // A text 20 wide in a rectangle from 100 to 160 moves by (60 - 20) / 2 = 20, to 120. One 80
      // wide moves by -10 and is cut equally on both sides by the clip.
      x += (int64_t{t.rect.right} - t.rect.left - logical.width) / 2;
      y += (int64_t{t.rect.bottom} - t.rect.top - logical.height) / 2;
    }
    // The clip can only be widened again by restoring, so without this pair each text would narrow
    // the area for the next.
    cairo_save(cr_);
    cairo_rectangle(cr_, t.rect.left, t.rect.top, width_of(t.rect), height_of(t.rect));
    cairo_clip(cr_);
    set_colour(cr_, t.color);
    cairo_move_to(cr_, static_cast<double>(x), static_cast<double>(y));
    pango_cairo_show_layout(cr_, layout_.get());
    cairo_restore(cr_);
  }

 private:
  // Makes a description on first use and finds it again by comparing fonts; a plain search is
  // enough for so few.
  const PangoFontDescription* description(const Font& font) {
    for (const auto& [f, d] : fonts_) {
      if (f == font) return d.get();
    }
    fonts_.emplace_back(font, font_description(font));
    return fonts_.back().second.get();
  }

  cairo_t* cr_;
  PangoLayoutHandle layout_;
  std::vector<std::pair<Font, FontDescription>> fonts_;
};

}  // namespace

// Pango tries the families in order, so a system without the first one falls back to the next. The
// texts are literals and thus end in a null, which font_description relies on when it passes
// data().
std::string_view font_families(FontRole role) {
  return role == FontRole::kBanglaLabel ? "Nirmala UI, Noto Sans Bengali, Lohit Bengali, sans"
                                        : "Segoe UI, DejaVu Sans, sans";
}

FontDescription font_description(const Font& font) {
  FontDescription d(pango_font_description_new());
  pango_font_description_set_family(d.get(), font_families(font.role).data());
  // The sign of the height is dropped: -18 and 18 both give 18 pixels, or 18 * 1024 = 18432 pango
  // units. An absolute size does not depend on the screen's resolution.
  pango_font_description_set_absolute_size(d.get(), std::abs(static_cast<double>(font.height)) * PANGO_SCALE);
  pango_font_description_set_weight(d.get(), static_cast<PangoWeight>(font.weight));
  return d;
}

void draw_plan(cairo_t* cr, const PaintPlan& plan) {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  TextDrawer text(cr);
  for (const PaintCommand& command : plan) {
    std::visit(
        [&](const auto& c) {
          using C = std::decay_t<decltype(c)>;
          // The last branch refuses to compile when a new kind of command has no drawing code
          // here.
          if constexpr (std::is_same_v<C, FillRect>) fill_rect(cr, c);
          else if constexpr (std::is_same_v<C, RoundRect>) round_rect(cr, c);
          else if constexpr (std::is_same_v<C, DrawText>) text.draw(c);
          else static_assert(sizeof(C) == 0, "every command is drawn");
        },
        command);
  }
  cairo_restore(cr);
}

CairoSurface paint_image(const PaintPlan& plan, ui::PixelSize client) {
  // A negative side counts as 0. The format has no alpha, so pixels that the plan leaves alone
  // stay black.
  CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(client.width, 0),
                                                  std::max(client.height, 0)));
  Cairo cr(cairo_create(surface.get()));
  draw_plan(cr.get(), plan);
  // Finishes pending drawing, so the caller may read the pixels directly.
  cairo_surface_flush(surface.get());
  return surface;
}

}  // namespace kiv::osk
