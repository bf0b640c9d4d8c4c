// Owning handles for the cairo objects that the on-screen keyboard's Linux
// code makes itself (the X11 window's surface, pictures read back in tests);
// ui's renderer owns the ones it draws with. Each releases its object with
// the library's own call.
#pragma once

#include <cairo.h>

#include <memory>

namespace kiv::osk {

struct CairoSurfaceRelease {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoRelease {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceRelease>;
using Cairo = std::unique_ptr<cairo_t, CairoRelease>;

}  // namespace kiv::osk
