/*
 * Brings a given process's X windows forward and works out the usable screen rectangle at the
 * pointer. Both entry points open their own connection from the DISPLAY variable, hold it in a
 * unique_ptr and return early when it can't be opened, so calls share no state. Window properties
 * go through one helper that turns an absent or wrongly typed property into an empty list, and the
 * callers fall back on that: to the root's children, or to the plain monitor rectangle.
 */
#include "app/src/window/x11_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

#include <memory>
#include <vector>

namespace kiv::app {

namespace {

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

// The 32-bit values of a window's property, or none.
std::vector<unsigned long> cardinals(Display* display, Window window, Atom property, Atom type) {
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  // Xlib returns format 32 data as an array of unsigned long, 8 bytes each on 64-bit Linux, so the
  // cast must not be to a 32-bit type. With another type or no property the list stays empty.
  if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actual_type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    out.assign(values, values + count);
  }
  if (data != nullptr) XFree(data);
  return out;
}

// The managed windows when a window manager lists them, else the root's
// children.
std::vector<Window> top_level_windows(Display* display, Window root) {
  const Atom client_list = XInternAtom(display, "_NET_CLIENT_LIST", False);
  std::vector<Window> out;
  for (unsigned long w : cardinals(display, root, client_list, XA_WINDOW)) out.push_back(static_cast<Window>(w));
  if (!out.empty()) return out;
  Window root_return = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, root, &root_return, &parent, &children, &count) != 0 && children != nullptr) {
    // The server lists children bottom to top, so raising matches in this order keeps their
    // stacking among themselves.
    out.assign(children, children + count);
    XFree(children);
  }
  return out;
}

}  // namespace

bool raise_x11_windows(pid_t pid) {
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) return false;
  Display* d = display.get();
  const Window root = DefaultRootWindow(d);
  const Atom wm_pid = XInternAtom(d, "_NET_WM_PID", False);
  const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  bool found = false;
  for (Window window : top_level_windows(d, root)) {
    const std::vector<unsigned long> owner = cardinals(d, window, wm_pid, XA_CARDINAL);
    if (owner.empty() || static_cast<pid_t>(owner.front()) != pid) continue;
    found = true;
    XMapRaised(d, window);
    // Source 2: a request on the user's behalf, which window managers honour
    // with the focus.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = active;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    // Window managers select these substructure events on the root, so the message is sent there
    // and not to the window itself.
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  }
  XFlush(d);
  return found;
}

std::optional<WorkArea> x11_work_area_under_pointer() {
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) return std::nullopt;
  Display* d = display.get();
  const Window root = DefaultRootWindow(d);
  Window root_return = 0, child = 0;
  int x = 0, y = 0, window_x = 0, window_y = 0;
  unsigned int buttons = 0;
  // False when the pointer is on another screen; x and y then must not be matched against
  // monitors.
  const bool pointer = XQueryPointer(d, root, &root_return, &child, &x, &y, &window_x, &window_y, &buttons) != 0;
  WorkArea area{0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)), 1};
  int count = 0;
  if (XRRMonitorInfo* monitors = XRRGetMonitors(d, root, True, &count)) {
    for (int i = count - 1; i >= 0; --i) {
      const XRRMonitorInfo& m = monitors[i];
      const bool under = pointer && x >= m.x && x < m.x + m.width && y >= m.y && y < m.y + m.height;
      // Index 0 comes last and is taken even without the pointer, unless a later monitor matched
      // and ended the loop first.
      if (under || i == 0) area = WorkArea{m.x, m.y, m.width, m.height, 1};
      if (under) break;
    }
    XRRFreeMonitors(monitors);
  }
  const std::vector<unsigned long> desktop =
      cardinals(d, root, XInternAtom(d, "_NET_CURRENT_DESKTOP", False), XA_CARDINAL);
  const std::vector<unsigned long> work = cardinals(d, root, XInternAtom(d, "_NET_WORKAREA", False), XA_CARDINAL);
  // Each desktop has four values (x, y, width, height): desktop 1 starts at index 4 and needs a
  // list of at least 8.
  const size_t at = 4 * (desktop.empty() ? 0 : desktop.front());
  if (work.size() >= at + 4) {
    // A monitor at x 1920 of 1920 x 1080, with a work area of 3840 x 1050 at (0, 30), gives left
    // 1920, top 30, right 3840 and bottom 1080: 1920 x 1050. An empty overlap keeps the whole
    // monitor.
    const long left = std::max<long>(area.x, static_cast<long>(work[at]));
    const long top = std::max<long>(area.y, static_cast<long>(work[at + 1]));
    const long right = std::min<long>(area.x + area.width, static_cast<long>(work[at] + work[at + 2]));
    const long bottom = std::min<long>(area.y + area.height, static_cast<long>(work[at + 1] + work[at + 3]));
    if (right > left && bottom > top) area = WorkArea{left, top, right - left, bottom - top, 1};
  }
  return area;
}

}  // namespace kiv::app
