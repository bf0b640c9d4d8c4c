/*
 * Runs the raise call against a private Xvfb server with two windows that claim different process
 * ids, and checks stacking, mapping and the return value. The test's own connection stays open
 * throughout, since the server destroys a client's windows when it disconnects.
 */
#include "app/src/window/x11_desktop.h"

// GoogleTest before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on
#include <stdlib.h>
#include <unistd.h>

#include "core/src/testing/xvfb.h"

namespace kiv::app {
namespace {

Window top_child(Display* d) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
  // XQueryTree lists children bottom to top, so the last one is the topmost.
  const Window top = count ? children[count - 1] : 0;
  if (children) XFree(children);
  return top;
}

TEST(X11RaiseTest, TheProcessesWindowComesToTheTop) {
  core::testing::Xvfb server(640, 480);
  ASSERT_FALSE(server.display().empty());
  ::setenv("DISPLAY", server.display().c_str(), 1);
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const Window root = DefaultRootWindow(d);
  // Ours, hidden below another program's window.
  const Window ours = XCreateSimpleWindow(d, root, 0, 0, 100, 100, 0, 0, 0);
  const Window theirs = XCreateSimpleWindow(d, root, 0, 0, 100, 100, 0, 0, 0);
  // Format 32 properties are passed to Xlib as arrays of long, hence not pid_t or a 32-bit type.
  const unsigned long our_pid = static_cast<unsigned long>(::getpid()), their_pid = 1;
  const Atom wm_pid = XInternAtom(d, "_NET_WM_PID", False);
  XChangeProperty(d, ours, wm_pid, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&our_pid), 1);
  XChangeProperty(d, theirs, wm_pid, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&their_pid), 1);
  XMapWindow(d, theirs);
  // The raise call uses a second connection, so the server must have handled these requests before
  // it looks.
  XSync(d, False);
  EXPECT_EQ(top_child(d), theirs);

  EXPECT_TRUE(raise_x11_windows(::getpid()));
  XSync(d, False);
  EXPECT_EQ(top_child(d), ours);
  XWindowAttributes attributes{};
  XGetWindowAttributes(d, ours, &attributes);
  EXPECT_EQ(attributes.map_state, IsViewable);
  EXPECT_FALSE(raise_x11_windows(::getpid() + 100000));
  XCloseDisplay(d);
  ::unsetenv("DISPLAY");
  // Without DISPLAY no connection opens, which covers the early return.
  EXPECT_FALSE(raise_x11_windows(::getpid()));
}

}  // namespace
}  // namespace kiv::app
