#include "app/src/window/x11_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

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
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  }
  XFlush(d);
  return found;
}

}  // namespace kiv::app
