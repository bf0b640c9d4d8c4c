/*
 * Keeps a table of pop-ups keyed by their X window ids, with a copy of the last frame for each.
 * open connects, picks the visual that decides how frames are blended, and makes the wake-up pipe.
 * present then composes the renderer's pixels into the kept frame, and put_frame sends it to the
 * server while the window is mapped, so show and Expose can repaint without the renderer. The
 * host's loop drives the rest through dispatch, which handles X events first, then posts, then
 * timers. Other threads touch just the post queue, under its mutex, and the pipe's writing end.
 */
#include "candidate/src/x11/x11_window_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>

#include "candidate/src/placement.h"

// Last: Xlib's macros (Bool, Status, None) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

namespace kiv::candidate {

namespace {

// The plain backdrop a frame is blended over without a 32-bit visual.
constexpr std::uint32_t kBackdrop = 0xF3F5F7;

// Errors of requests on windows that went away (a tool's reply window)
// must not end the host, as Xlib's default handler would.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

// Works in place on four-byte pixels, first scaling by the constant alpha and then filling what
// stays transparent with the backdrop. A byte of 200 under alpha 128 becomes (200 * 128 + 127) /
// 255 = 100. An empty vector is left as it is.
void compose_for_screen(std::vector<std::uint8_t>& pixels, std::uint8_t alpha, bool over_backdrop,
                        std::uint32_t backdrop) {
  // Split in the pixels' byte order, blue first, so that index k means the same channel in both.
  const std::uint32_t under[3] = {backdrop & 0xFF, (backdrop >> 8) & 0xFF, (backdrop >> 16) & 0xFF};
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    std::uint8_t* p = &pixels[i];
    if (alpha != 255) {
      for (int k = 0; k < 4; ++k) p[k] = std::uint8_t((p[k] * alpha + 127) / 255);
    }
    // Alpha has to be scaled before this point, since the backdrop's share comes from the scaled
    // value. With blue 100, alpha 200 and backdrop blue 40, rest is 55 and the result is 100 + (40
    // * 55 + 127) / 255 = 109.
    if (!over_backdrop) continue;
    const std::uint32_t rest = 255u - p[3];
    // Premultiplied colour is at most its alpha, so the sum stays within 255; the clamp keeps a
    // pixel that breaks this from wrapping round to a dark value.
    for (int k = 0; k < 3; ++k) p[k] = std::uint8_t(std::min(255u, p[k] + (under[k] * rest + 127) / 255));
    p[3] = 255;
  }
}

// The connection and what open chose on it. The header names no Xlib type, so these stay behind a
// pointer.
struct X11WindowSystem::Impl {
  Display* display = nullptr;
  int screen = 0;
  ::Window root = 0;
  Visual* visual = nullptr;
  int depth = 24;
  Colormap colormap = 0;
  // True just when open created the colormap; the default one belongs to the screen and must not
  // be freed.
  bool own_colormap = false;
  XErrorHandler previous_handler = nullptr;
  Atom utf8 = 0, net_wm_name = 0, kiv_tray = 0, row_centre = 0, row_reply = 0;
};

// One pop-up's state. While frame is not empty it holds width * height * 4 bytes, which put_frame
// relies on when it hands Xlib the bare pointer.
struct X11WindowSystem::Window {
  ::Window xid = 0;
  Popup popup = Popup::kCandidates;
  WindowEvents* events = nullptr;
  GC gc = nullptr;
  bool mapped = false;
  // A position no real frame is expected to have, so the first present moves and sizes the 1x1
  // window.
  ui::PixelPoint position{std::numeric_limits<std::int32_t>::min(), 0};
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> frame;  // as shown
  // 0 means no timer, and due has no meaning then.
  std::uint32_t timer_ms = 0;
  core::MonotonicTime due{};
};

core::Result<std::unique_ptr<X11WindowSystem>> X11WindowSystem::open(const X11Options& options,
                                                                     const core::MonotonicClock& clock) {
  auto impl = std::make_unique<Impl>();
  impl->display = XOpenDisplay(options.display.empty() ? nullptr : options.display.c_str());
  if (!impl->display) {
    return core::Error::missing("X display " + (options.display.empty() ? std::string("$DISPLAY") : options.display));
  }
  Display* d = impl->display;
  // Xlib keeps one error handler for the whole process, so the old one is remembered for the
  // destructor to put back.
  impl->previous_handler = XSetErrorHandler(ignore_x_error);
  impl->screen = DefaultScreen(d);
  impl->root = RootWindow(d, impl->screen);
  XVisualInfo info;
  if (XMatchVisualInfo(d, impl->screen, 32, TrueColor, &info)) {
    impl->visual = info.visual;
    impl->depth = 32;
    impl->colormap = XCreateColormap(d, impl->root, info.visual, AllocNone);
    impl->own_colormap = true;
  } else {
    impl->visual = DefaultVisual(d, impl->screen);
    impl->depth = DefaultDepth(d, impl->screen);
    impl->colormap = DefaultColormap(d, impl->screen);
  }
  impl->utf8 = XInternAtom(d, "UTF8_STRING", False);
  impl->net_wm_name = XInternAtom(d, "_NET_WM_NAME", False);
  impl->kiv_tray = XInternAtom(d, "KivTray", False);
  impl->row_centre = XInternAtom(d, "KIV_ROW_CENTRE", False);
  impl->row_reply = XInternAtom(d, "KIV_ROW_CENTRE_REPLY", False);
  auto system = std::unique_ptr<X11WindowSystem>(new X11WindowSystem(std::move(impl), clock, options.dpi));
  // Non-blocking at both ends: post must not stall on a full pipe, and dispatch reads until
  // nothing is left. On failure the system already owns the connection, so its destructor closes
  // the display and restores the handler.
  if (::pipe2(system->pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    return core::Error::io(std::string("a pipe for the windows' messages: ") + std::strerror(errno));
  }
  return system;
}

X11WindowSystem::X11WindowSystem(std::unique_ptr<Impl> impl, const core::MonotonicClock& clock,
                                 std::uint32_t dpi)
    : impl_(std::move(impl)), clock_(clock), dpi_(dpi) {
  argb_ = impl_->depth == 32;
}

X11WindowSystem::~X11WindowSystem() {
  Display* d = impl_->display;
  for (auto& [id, w] : windows_) {
    if (w->gc) XFreeGC(d, w->gc);
    XDestroyWindow(d, w->xid);
  }
  if (impl_->own_colormap) XFreeColormap(d, impl_->colormap);
  // Closing the display still brings in errors of earlier requests, so the ignoring handler stays
  // in place until afterwards.
  XCloseDisplay(d);
  XSetErrorHandler(impl_->previous_handler);
  for (int fd : pipe_) {
    if (fd >= 0) ::close(fd);
  }
}

X11WindowSystem::Window* X11WindowSystem::find(WindowId id) {
  const auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.get();
}

WindowId X11WindowSystem::window_of(Popup popup) const {
  for (const auto& [id, w] : windows_) {
    if (w->popup == popup) return id;
  }
  return kNoWindow;
}

// The order matters to callers that pick one out: the X connection is first, the pipe's reading
// end second.
std::vector<int> X11WindowSystem::fds() const { return {ConnectionNumber(impl_->display), pipe_[0]}; }

WindowId X11WindowSystem::create_popup(Popup popup, WindowEvents& events) {
  Display* d = impl_->display;
  XSetWindowAttributes a{};
  a.override_redirect = True;
  // A 32-bit window under a root of another depth needs its own colormap and border pixel;
  // inheriting them from the parent would make the server refuse the window with BadMatch.
  a.colormap = impl_->colormap;
  a.border_pixel = 0;
  a.background_pixel = 0;
  // Client messages sent straight to the window's owner need no mask, so the row query arrives
  // without being selected here.
  a.event_mask = ButtonPressMask | ExposureMask;
  const ::Window xid = XCreateWindow(d, impl_->root, 0, 0, 1, 1, 0, impl_->depth, InputOutput, impl_->visual,
                                     CWOverrideRedirect | CWColormap | CWBorderPixel | CWBackPixel | CWEventMask,
                                     &a);
  if (xid == 0) return kNoWindow;
  char name[] = "kiv", klass[] = "KivCandidateWindow";
  XClassHint hint{name, klass};
  XSetClassHint(d, xid, &hint);
  // Both pop-ups share one class, so this property is what tells the panel from the candidate
  // window.
  if (popup == Popup::kPanel) {
    // Xlib takes format 32 data as an array of long, even where long has 64 bits.
    const long one = 1;
    XChangeProperty(d, xid, impl_->kiv_tray, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&one), 1);
  }
  auto w = std::make_unique<Window>();
  w->xid = xid;
  w->popup = popup;
  w->events = &events;
  w->gc = XCreateGC(d, xid, 0, nullptr);
  windows_[WindowId(xid)] = std::move(w);
  // set_title looks the window up in windows_, so it has to follow the insertion.
  set_title(WindowId(xid), "Kiv");
  XFlush(d);
  return WindowId(xid);
}

std::uint32_t X11WindowSystem::dpi(WindowId) { return dpi_; }

ui::PixelRect X11WindowSystem::work_area_near(ui::PixelPoint point) {
  Display* d = impl_->display;
  std::vector<Monitor> monitors;
  int count = 0;
  if (XRRMonitorInfo* list = XRRGetMonitors(d, impl_->root, True, &count)) {
    for (int i = 0; i < count; ++i) {
      // Right and bottom are exclusive: a monitor at x 1920 that is 1280 wide ends at 3200. The
      // same rectangle serves as bounds and work area, so docks and bars are not taken off.
      const ui::PixelRect r{list[i].x, list[i].y, list[i].x + list[i].width, list[i].y + list[i].height};
      monitors.push_back({r, r, dpi_});
    }
    XRRFreeMonitors(list);
  }
  // Without any monitor from RandR the whole screen stands in, so the lookup below has at least
  // one entry to index.
  if (monitors.empty()) {
    const ui::PixelRect r{0, 0, DisplayWidth(d, impl_->screen), DisplayHeight(d, impl_->screen)};
    monitors.push_back({r, r, dpi_});
  }
  return monitors[nearest_monitor(monitors, point)].work_area;
}

void X11WindowSystem::set_title(WindowId window, std::string_view utf8) {
  Window* w = find(window);
  if (!w) return;
  Display* d = impl_->display;
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  XChangeProperty(d, w->xid, XA_WM_NAME, impl_->utf8, 8, PropModeReplace, bytes, int(utf8.size()));
  XChangeProperty(d, w->xid, impl_->net_wm_name, impl_->utf8, 8, PropModeReplace, bytes, int(utf8.size()));
  XFlush(d);
}

void X11WindowSystem::set_timer(WindowId window, std::uint32_t ms) {
  if (Window* w = find(window)) {
    w->timer_ms = ms;
    w->due = clock_.now() + std::chrono::milliseconds(ms);
  }
}

void X11WindowSystem::kill_timer(WindowId window) {
  if (Window* w = find(window)) w->timer_ms = 0;
}

void X11WindowSystem::show(WindowId window) {
  Window* w = find(window);
  if (!w || w->mapped) return;
  XMapRaised(impl_->display, w->xid);
  w->mapped = true;
  // Frames presented while hidden were just stored, so the latest is drawn now; this also flushes
  // the map request.
  put_frame(*w);
}

void X11WindowSystem::hide(WindowId window) {
  Window* w = find(window);
  if (!w || !w->mapped) return;
  XUnmapWindow(impl_->display, w->xid);
  w->mapped = false;
  XFlush(impl_->display);
}

void X11WindowSystem::present(WindowId window, ui::Renderer& surface, ui::PixelPoint position,
                              std::uint8_t alpha) {
  Window* w = find(window);
  const ui::PixelView px = surface.pixels();
  if (!w || px.empty()) return;
  w->frame.assign(px.data, px.data + size_t(px.width) * size_t(px.height) * 4);
  compose_for_screen(w->frame, alpha, !argb_, kBackdrop);
  if (!(position == w->position) || px.width != w->width || px.height != w->height) {
    XMoveResizeWindow(impl_->display, w->xid, position.x, position.y, unsigned(px.width), unsigned(px.height));
    w->position = position;
    w->width = px.width;
    w->height = px.height;
  }
  put_frame(*w);
}

void X11WindowSystem::put_frame(Window& w) {
  Display* d = impl_->display;
  if (w.frame.empty() || !w.mapped) {
    XFlush(d);
    return;
  }
  XImage* image = XCreateImage(d, impl_->visual, unsigned(impl_->depth), ZPixmap, 0,
                               reinterpret_cast<char*>(w.frame.data()), unsigned(w.width),
                               unsigned(w.height), 32, w.width * 4);
  if (image) {
    XPutImage(d, w.xid, w.gc, image, 0, 0, 0, 0, unsigned(w.width), unsigned(w.height));
    // XDestroyImage frees the data along with the image, which would free the vector's buffer.
    image->data = nullptr;  // the frame is ours
    XDestroyImage(image);
  }
  XFlush(d);
}

// Queues the message before writing the byte, so a loop woken by the byte finds it.
void X11WindowSystem::post(WindowId window, AppMessage message, std::uint64_t wparam) {
  {
    std::lock_guard lock(posts_mutex_);
    posts_.push_back({window, message, wparam});
  }
  const char wake = 1;
  // A full pipe already holds a wake-up.
  [[maybe_unused]] const ssize_t written = ::write(pipe_[1], &wake, 1);
}

int X11WindowSystem::next_timeout_ms() {
  // Events Xlib has already read into its queue no longer make the connection readable, so a poll
  // would sleep past them.
  if (XPending(impl_->display) > 0) return 0;
  return timer_timeout_ms();
}

int X11WindowSystem::timer_timeout_ms() const {
  std::optional<core::MonotonicTime> earliest;
  for (const auto& [id, w] : windows_) {
    if (w->timer_ms && (!earliest || w->due < *earliest)) earliest = w->due;
  }
  if (!earliest) return -1;
  // Rounded up, because rounding down would wake the loop before the timer is due and make it spin
  // on 0. A timer already past due gives 0.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*earliest - clock_.now());
  return int(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

void X11WindowSystem::dispatch() {
  Display* d = impl_->display;
  while (XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);
    // An unexpected failure inside a window's handling drops that event.
    try {
      handle_event(&event);
    } catch (const std::exception&) {
    }
  }
  // The pipe is emptied before the queue is taken. A post landing between the two costs one idle
  // wake-up; in the other order its byte could be swallowed while its message stayed queued.
  char drained[64];
  while (::read(pipe_[0], drained, sizeof drained) > 0) {
  }
  std::vector<Post> posts;
  {
    std::lock_guard lock(posts_mutex_);
    // Handlers run after the lock is released, so they may post themselves; such a message waits
    // for the next dispatch.
    posts.swap(posts_);
  }
  for (const Post& p : posts) {
    Window* w = find(p.window);
    if (!w) continue;
    try {
      w->events->on_app(w->popup, p.message, p.wparam);
    } catch (const std::exception&) {
    }
  }
  // The ids are copied because a handler may create a pop-up while this loop runs.
  std::vector<WindowId> ids;
  for (const auto& [id, w] : windows_) ids.push_back(id);
  for (WindowId id : ids) {
    Window* w = find(id);
    const core::MonotonicTime now = clock_.now();
    if (!w || !w->timer_ms || w->due > now) continue;
    // Re-armed before the call, so a set_timer or kill_timer inside on_timer has the last word.
    // Late ticks are not made up: a 10 ms timer due at 100 but handled at 137 ticks once and is
    // next due at 147.
    w->due = now + std::chrono::milliseconds(w->timer_ms);
    try {
      w->events->on_timer(w->popup);
    } catch (const std::exception&) {
    }
  }
}

void X11WindowSystem::handle_event(void* raw) {
  XEvent& event = *static_cast<XEvent*>(raw);
  Window* w = find(WindowId(event.xany.window));
  if (!w) return;
  switch (event.type) {
    case Expose:
      // The count tells how many Expose events of the series still follow. put_frame redraws the
      // whole window, so once at the last is enough.
      if (event.xexpose.count == 0) put_frame(*w);
      break;
    case ButtonPress:
      if (event.xbutton.button == Button1) {
        // X reports wheel notches as presses of buttons 4 and 5, turned here into the 120 a notch
        // that on_wheel expects.
        w->events->on_click(w->popup, {event.xbutton.x, event.xbutton.y});
      } else if (event.xbutton.button == Button4 || event.xbutton.button == Button5) {
        w->events->on_wheel(w->popup, event.xbutton.button == Button4 ? 120 : -120);
      }
      break;
    case ClientMessage:
      if (event.xclient.message_type == impl_->row_centre && event.xclient.format == 32) {
        const auto row = std::uint64_t(std::uint32_t(event.xclient.data.l[0]));
        const ::Window reply_to = ::Window(event.xclient.data.l[1]);
        const std::int64_t centre = w->events->on_app(Popup::kCandidates, AppMessage::kRowCentre, row);
        XEvent reply{};
        reply.xclient.type = ClientMessage;
        reply.xclient.window = reply_to;
        reply.xclient.message_type = impl_->row_reply;
        reply.xclient.format = 32;
        // A negative result means there is no centre to tell and is answered with 0 and 0. The row
        // is echoed in l[2], so the asker can match the answer to its question.
        reply.xclient.data.l[0] = centre >= 0 ? 1 : 0;
        reply.xclient.data.l[1] = long(centre >= 0 ? centre : 0);
        reply.xclient.data.l[2] = long(row);
        // With no event mask the reply goes to the client that created the window. If that window
        // is already gone, the resulting error is ignored by the handler set in open.
        XSendEvent(impl_->display, reply_to, False, NoEventMask, &reply);
        XFlush(impl_->display);
      }
      break;
    default:
      break;
  }
}

}  // namespace kiv::candidate
