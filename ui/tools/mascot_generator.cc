// Draws the mascot picture: a crown with a face, 346 x 294 pixels, whose
// alpha channel is its shape (the windows tint it and draw the eyes over
// it). Usage: kiv-mascot OUT.png
//
// The picture is laid out in units of 1/100 of its width, the units the
// windows place the eyes in: eye centres at (36.2, 54.5) and (67, 54.5).
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>
#include <numbers>

namespace {

constexpr int kWidth = 346, kHeight = 294;

void draw(cairo_t* cr) {
  cairo_scale(cr, kWidth / 100.0, kWidth / 100.0);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  // The head: a rounded band wide enough for the eyes.
  const double x = 14, y = 31, w = 76, h = 50, r = 15;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -std::numbers::pi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, std::numbers::pi / 2);
  cairo_arc(cr, x + r, y + h - r, r, std::numbers::pi / 2, std::numbers::pi);
  cairo_arc(cr, x + r, y + r, r, std::numbers::pi, 1.5 * std::numbers::pi);
  cairo_close_path(cr);
  cairo_fill(cr);
  // The crown's three points, a ball on each.
  cairo_move_to(cr, 15, 42);
  cairo_line_to(cr, 19, 12);
  cairo_line_to(cr, 35, 28);
  cairo_line_to(cr, 51.6, 8);
  cairo_line_to(cr, 68, 28);
  cairo_line_to(cr, 84, 12);
  cairo_line_to(cr, 89, 42);
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 3);
  cairo_fill_preserve(cr);
  cairo_stroke(cr);
  for (const auto& [cx, cy] : {std::pair{19.0, 9.5}, {51.6, 5.5}, {84.0, 9.5}}) {
    cairo_arc(cr, cx, cy, 4.5, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
  }
  // Cut out: the crown's band, three gems on it and the smile.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(cr, 10, 35.5, 84, 2.2);
  cairo_fill(cr);
  for (const double gx : {35.0, 51.6, 68.0}) {
    cairo_move_to(cr, gx, 26.5);
    cairo_line_to(cr, gx + 3, 30.5);
    cairo_line_to(cr, gx, 34.5);
    cairo_line_to(cr, gx - 3, 30.5);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 3.2);
  cairo_arc(cr, 51.6, 66.5, 7.5, 0.2 * std::numbers::pi, 0.8 * std::numbers::pi);
  cairo_stroke(cr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kiv-mascot OUT.png\n");
    return 2;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  draw(cr);
  cairo_destroy(cr);
  const cairo_status_t status = cairo_surface_write_to_png(surface, argv[1]);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "kiv-mascot: cannot write %s: %s\n", argv[1], cairo_status_to_string(status));
    return 1;
  }
  return 0;
}
