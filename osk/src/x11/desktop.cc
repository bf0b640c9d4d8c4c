/*
 * Turns raw desktop readings into decisions without a display connection: a resource string into a
 * DPI, and optional rectangles into a work area. For moves, placed() arms an expected corner,
 * configured() consumes it or starts the deadline, and take_ended() clears the deadline once it
 * has passed.
 */
#include "osk/src/x11/desktop.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace kiv::osk {

namespace {

constexpr uint32_t kDefaultDpi = 96;

struct DatabaseRelease {
  void operator()(_XrmHashBucketRec* db) const { XrmDestroyDatabase(db); }
};

}  // namespace

uint32_t dpi_from_resources(const char* resource_manager) {
  if (resource_manager == nullptr) return kDefaultDpi;
  XrmInitialize();
  std::unique_ptr<_XrmHashBucketRec, DatabaseRelease> db(XrmGetStringDatabase(resource_manager));
  if (!db) return kDefaultDpi;
  char* type = nullptr;
  XrmValue value{};
  if (!XrmGetResource(db.get(), "Xft.dpi", "Xft.Dpi", &type, &value) || value.addr == nullptr) {
    return kDefaultDpi;
  }
  char* end = nullptr;
  const double dpi = std::strtod(value.addr, &end);
  // strtod also accepts "nan", "inf" and negative numbers, so the range is checked before the
  // cast.
  if (end == value.addr || !std::isfinite(dpi) || dpi < 1.0 || dpi > 10000.0) return kDefaultDpi;
  return static_cast<uint32_t>(std::lround(dpi));
}

ui::PixelRect choose_work_area(std::optional<ui::PixelRect> net_workarea,
                               std::optional<ui::PixelRect> primary_output, ui::PixelSize screen) {
  const ui::PixelRect base = primary_output.value_or(ui::PixelRect{0, 0, screen.width, screen.height});
  if (net_workarea) {
    if (const ui::PixelRect cut = ui::intersect(*net_workarea, base); !cut.empty()) return cut;
  }
  return base;
}

void MoveDebouncer::placed(ui::PixelPoint corner) { expected_ = corner; }

void MoveDebouncer::configured(ui::PixelPoint corner, Clock::time_point now) {
  // A repeated corner, as after a resize, neither restarts the deadline nor uses up the
  // expectation.
  if (last_ == corner) return;
  last_ = corner;
  const bool ours = expected_ == corner;
  // The first different corner uses up the expectation, match or not, so a later return to that
  // spot counts as a move.
  expected_.reset();
  if (ours) return;
  deadline_ = now + kQuiet;
}

bool MoveDebouncer::take_ended(Clock::time_point now) {
  if (!deadline_ || now < *deadline_) return false;
  deadline_.reset();
  return true;
}

std::optional<MoveDebouncer::Clock::duration> MoveDebouncer::time_left(Clock::time_point now) const {
  if (!deadline_) return std::nullopt;
  return std::max(Clock::duration::zero(), *deadline_ - now);
}

}  // namespace kiv::osk
