// For the X11 tests: the candidate window as an outside tool sees it on
// the display, found by its class, its title, and where a row is through
// the KIV_ROW_CENTRE client message. Include it after every other header:
// Xlib's macros would break them.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <X11/Xlib.h>

namespace kiv::candidate::testing {

// The viewable top-level window of the class "KivCandidateWindow"; 0 for
// none.
::Window find_candidate_window(Display* display);
// Its _NET_WM_NAME: the rows, one a line.
std::string window_title(Display* display, ::Window window);

struct RowCentre {
  int x, y;  // in the window
};
// Asks `window` where `row` is; `wait` polls its argument until it holds
// (running the window's loop when it is this process's). None when the
// row is not shown or no answer came.
std::optional<RowCentre> query_row_centre(Display* display, ::Window window, long row,
                                          const std::function<bool(const std::function<bool()>&)>& wait);

}  // namespace kiv::candidate::testing
