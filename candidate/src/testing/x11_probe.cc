/*
 * Finds the candidate window among the root's direct children, reads its title, and asks it by
 * client message where a row's centre is. The first step gives the window id the other two take.
 * The question needs a temporary window of its own, to which the answer is addressed.
 */
#include "candidate/src/testing/x11_probe.h"

#include <X11/Xutil.h>

namespace kiv::candidate::testing {

::Window find_candidate_window(Display* display) {
  ::Window found = 0, root_return, parent;
  ::Window* children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count);
  for (unsigned i = 0; i < count; ++i) {
    XClassHint hint{};
    if (XGetClassHint(display, children[i], &hint)) {
      XWindowAttributes a{};
      XGetWindowAttributes(display, children[i], &a);
      // The loop does not stop at a match, so with several viewable windows of the class the last
      // in stacking order, the topmost, is returned.
      if (std::string(hint.res_class) == "KivCandidateWindow" && a.map_state == IsViewable) found = children[i];
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
  }
  if (children) XFree(children);
  return found;
}

std::string window_title(Display* display, ::Window window) {
  Atom type;
  int format;
  unsigned long items, rest;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so at most 4096 bytes of title come back.
  XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                     AnyPropertyType, &type, &format, &items, &rest, &data);
  std::string text = data ? std::string(reinterpret_cast<char*>(data), items) : "";
  if (data) XFree(data);
  return text;
}

std::optional<RowCentre> query_row_centre(Display* display, ::Window window, long row,
                                          const std::function<bool(const std::function<bool()>&)>& wait) {
  // Never mapped: it only gives the answer an address, so the typed check below takes that message
  // and leaves other events queued.
  const ::Window reply = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XEvent ask{};
  ask.xclient.type = ClientMessage;
  ask.xclient.window = window;
  ask.xclient.message_type = XInternAtom(display, "KIV_ROW_CENTRE", False);
  ask.xclient.format = 32;
  ask.xclient.data.l[0] = row;
  ask.xclient.data.l[1] = long(reply);
  XSendEvent(display, window, False, NoEventMask, &ask);
  XFlush(display);
  XEvent answer{};
  const bool answered =
      wait([&] { return XCheckTypedWindowEvent(display, reply, ClientMessage, &answer) == True; });
  XDestroyWindow(display, reply);
  if (!answered || answer.xclient.data.l[0] != 1) return std::nullopt;
  const long packed = answer.xclient.data.l[1];
  // x sits in the low 16 bits and y in the next 16: 6553640 is 100 * 65536 + 40, so x is 40 and y
  // is 100.
  return RowCentre{int(packed & 0xFFFF), int((packed >> 16) & 0xFFFF)};
}

}  // namespace kiv::candidate::testing
