/*
 * Connects the board's controller to an X window over one Xlib connection. Events pass from
 * handle_events() to dispatch(), which hands them to the controller and lets perform() carry out
 * the answer through this same object. Painting is deferred: handlers set needs_paint_, and the
 * loop paints once its queue is empty. The window has to be created before it is placed and shown;
 * until then, and again after DestroyNotify, window_ is 0 and the calls that need it do nothing or
 * return a fallback.
 */
#include "osk/src/x11/x11_platform.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <cairo-xlib.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "osk/src/cairo/cairo_handles.h"
#include "osk/src/perform.h"
#include "osk/src/ui_painter.h"

namespace kiv::osk {

namespace {

using Clock = MoveDebouncer::Clock;

// Xlib reports a failed request to one handler per process; by default it
// ends the process. Here a failure leaves things as they were and is only
// noted, for the one request whose failure matters (creating the window).
int g_last_error = 0;
int note_error(Display*, XErrorEvent* error) {
  g_last_error = error->error_code;
  return 0;
}

// StructureNotifyMask brings the ConfigureNotify and DestroyNotify events that dispatch() relies
// on.
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
constexpr auto kFirstPaintWait = std::chrono::seconds(2);

struct ResourcesRelease {
  void operator()(XRRScreenResources* r) const { XRRFreeScreenResources(r); }
};
struct OutputRelease {
  void operator()(XRROutputInfo* o) const { XRRFreeOutputInfo(o); }
};
struct CrtcRelease {
  void operator()(XRRCrtcInfo* c) const { XRRFreeCrtcInfo(c); }
};

}  // namespace

// The enumerators index the array that XInternAtoms fills, so their order has to match the list of
// names in the constructor.
struct X11Platform::Atoms {
  enum Name {
    kProtocols,
    kDeleteWindow,
    kNetWmName,
    kUtf8String,
    kNetWmState,
    kNetWmStateAbove,
    kNetClientList,
    kNetFrameExtents,
    kNetWorkarea,
    kNetCurrentDesktop,
    kCount
  };
  Atom atom[kCount] = {};
  Atom operator[](Name n) const { return atom[n]; }

  explicit Atoms(Display* d) {
    const char* names[kCount] = {"WM_PROTOCOLS",        "WM_DELETE_WINDOW",   "_NET_WM_NAME",
                                 "UTF8_STRING",         "_NET_WM_STATE",      "_NET_WM_STATE_ABOVE",
                                 "_NET_CLIENT_LIST",    "_NET_FRAME_EXTENTS", "_NET_WORKAREA",
                                 "_NET_CURRENT_DESKTOP"};
    XInternAtoms(d, const_cast<char**>(names), kCount, False, atom);
  }
};

namespace {

// A property of 32-bit items (CARDINAL or WINDOW), which Xlib hands out
// as longs; empty when it is missing.
std::vector<long> long_property(Display* d, Window w, Atom property, Atom type) {
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, property, 0, 1 << 16, False, type, &actual_type, &format, &count,
                         &after, &data) != Success) {
    return {};
  }
  // Takes ownership before the checks below, so a property of the wrong type or format is freed
  // too.
  XMemory<unsigned char> owned(data);
  if (actual_type != type || format != 32 || data == nullptr) return {};
  const long* items = reinterpret_cast<const long*>(data);
  return std::vector<long>(items, items + count);
}

int32_t to_int32(long v) {
  return static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

// Gives none when RandR is absent, no output is marked primary, or the primary one is driven by no
// CRTC; choose_work_area() then uses the whole screen.
std::optional<ui::PixelRect> primary_output(Display* d, Window root) {
  int event_base = 0, error_base = 0;
  if (!XRRQueryExtension(d, &event_base, &error_base)) return std::nullopt;
  const RROutput primary = XRRGetOutputPrimary(d, root);
  if (primary == None) return std::nullopt;
  std::unique_ptr<XRRScreenResources, ResourcesRelease> resources(XRRGetScreenResourcesCurrent(d, root));
  if (!resources) return std::nullopt;
  std::unique_ptr<XRROutputInfo, OutputRelease> output(XRRGetOutputInfo(d, resources.get(), primary));
  if (!output || output->crtc == None) return std::nullopt;
  std::unique_ptr<XRRCrtcInfo, CrtcRelease> crtc(XRRGetCrtcInfo(d, resources.get(), output->crtc));
  if (!crtc || crtc->width == 0 || crtc->height == 0) return std::nullopt;
  return ui::PixelRect{crtc->x, crtc->y, ui::add_saturated(crtc->x, crtc->width),
                       ui::add_saturated(crtc->y, crtc->height)};
}

}  // namespace

X11Platform::X11Platform() : display_(XOpenDisplay(nullptr)) {
  // atoms_ stays null without a display, so display_ has to be tested before any atom is used.
  if (!display_) return;
  XSetErrorHandler(note_error);
  atoms_ = std::make_unique<Atoms>(display());
}

// Defined here because Atoms is a complete type only in this file.
X11Platform::~X11Platform() = default;

Window X11Platform::root() const { return DefaultRootWindow(display()); }

Window X11Platform::find_board() {
  // A window manager usually reparents clients into frames, so the root's children would be those
  // frames; the client list names the windows that carry the class.
  std::vector<long> windows =
      long_property(display(), root(), (*atoms_)[Atoms::kNetClientList], XA_WINDOW);
  if (windows.empty()) {
    // No window manager: the top-level windows are the root's children.
    Window root_return = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display(), root(), &root_return, &parent, &children, &count)) {
      XMemory<Window> owned(children);
      windows.assign(children, children + count);
    }
  }
  for (const long w : windows) {
    XClassHint hint{};
    // A window without a class, or one that vanished after the list was read, is passed over.
    if (!XGetClassHint(display(), static_cast<Window>(w), &hint)) continue;
    const bool ours = hint.res_class != nullptr && kWindowClass == hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
    if (ours) return static_cast<Window>(w);
  }
  return 0;
}

bool X11Platform::show_running_board() {
  if (!display_) return false;
  const Window found = find_board();
  if (found == 0) return false;
  // Mapping an iconic window brings it back to its normal state; raising
  // it changes no focus.
  XMapRaised(display(), found);
  // Waits until the server has handled the request, since no event loop need follow to flush it.
  XSync(display(), False);
  return true;
}

// Every X coordinate is in screen pixels already.
void X11Platform::set_dpi_awareness() {}

bool X11Platform::create_window(ClickController& controller) {
  if (!display_) {
    const char* name = std::getenv("DISPLAY");
    std::fprintf(stderr, "kiv-osk: cannot open the X display \"%s\"\n", name ? name : "");
    return false;
  }
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = None;  // the server never erases the board
  attributes.border_pixel = 0;
  attributes.event_mask = kEventMask;
  g_last_error = 0;
  // The position and the 100 x 100 size are provisional; move_resize() sets the real ones.
  window_ = XCreateWindow(display(), root(), 0, 0, 100, 100, 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWBackPixmap | CWBorderPixel | CWEventMask, &attributes);
  // XCreateWindow returns an id before the server has judged the request. Only after this round
  // trip has note_error() seen a refusal, so g_last_error means nothing earlier.
  XSync(display(), False);
  if (window_ == 0 || g_last_error != 0) {
    std::fprintf(stderr, "kiv-osk: the window could not be created (X error %d)\n", g_last_error);
    window_ = 0;
    return false;
  }

  const std::string klass(kWindowClass);
  std::string instance = "kiv-osk";
  XClassHint class_hint{instance.data(), const_cast<char*>(klass.c_str())};
  XSetClassHint(display(), window_, &class_hint);
  const std::string caption(kWindowCaption);
  XStoreName(display(), window_, caption.c_str());
  XChangeProperty(display(), window_, (*atoms_)[Atoms::kNetWmName], (*atoms_)[Atoms::kUtf8String], 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(caption.data()),
                  static_cast<int>(caption.size()));
  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  // Asks the window manager not to give the board the keyboard focus, so that the keys sent reach
  // the application that has it.
  hints.input = False;
  hints.initial_state = NormalState;
  XSetWMHints(display(), window_, &hints);
  // With this protocol a close request arrives as a ClientMessage for dispatch(); without it a
  // window manager may cut the whole connection.
  Atom protocols[] = {(*atoms_)[Atoms::kDeleteWindow]};
  XSetWMProtocols(display(), window_, protocols, 1);
  // Xlib takes 32-bit property items as longs, whatever the size of a long. Writing the state
  // directly works because the window is not mapped yet; a mapped one would have to ask the window
  // manager by message.
  const long above = static_cast<long>((*atoms_)[Atoms::kNetWmStateAbove]);
  XChangeProperty(display(), window_, (*atoms_)[Atoms::kNetWmState], XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&above), 1);

  // The controller is borrowed and has to outlive the event loop. Until it is set, dispatch() and
  // paint() do nothing with the window.
  controller_ = &controller;
  sender_.emplace(display());
  if (auto text = ui::PangoTextEngine::create()) {
    text_ = std::move(text).value();
  } else {
    // Not fatal: the window is kept and creation still succeeds.
    std::fprintf(stderr, "kiv-osk: the key labels cannot be drawn: %s\n", text.error().detail.c_str());
  }
  return true;
}

uint32_t X11Platform::window_dpi() {
  // Xlib read this string when the connection was opened, so a later change of the resources does
  // not show here.
  return dpi_from_resources(display_ ? XResourceManagerString(display()) : nullptr);
}

X11Platform::Frame X11Platform::frame() {
  if (!display_ || window_ == 0) return {};
  const std::vector<long> e =
      long_property(display(), window_, (*atoms_)[Atoms::kNetFrameExtents], XA_CARDINAL);
  // The property is missing until a window manager sets it; the client area then counts as the
  // whole window.
  if (e.size() < 4) return {};
  return {to_int32(e[0]), to_int32(e[1]), to_int32(e[2]), to_int32(e[3])};
}

ui::PixelSize X11Platform::outer_size(ui::PixelSize client) {
  const Frame f = frame();
  return {ui::add_saturated(client.width, int64_t{f.left} + f.right),
          ui::add_saturated(client.height, int64_t{f.top} + f.bottom)};
}

ui::PixelRect X11Platform::work_area() {
  if (!display_) return {};
  const int screen = DefaultScreen(display());
  const ui::PixelSize size{DisplayWidth(display(), screen), DisplayHeight(display(), screen)};
  std::optional<ui::PixelRect> net;
  const std::vector<long> area =
      long_property(display(), root(), (*atoms_)[Atoms::kNetWorkarea], XA_CARDINAL);
  const std::vector<long> current =
      long_property(display(), root(), (*atoms_)[Atoms::kNetCurrentDesktop], XA_CARDINAL);
  const size_t desktop = current.empty() ? 0 : static_cast<size_t>(std::max(current[0], 0L));
  // The property holds four numbers for each desktop: desktop 2 starts at item 8 and needs at
  // least 12 items.
  if (area.size() >= 4 * (desktop + 1)) {
    const long* a = area.data() + 4 * desktop;
    // The last two numbers are a width and a height: 0, 32, 1920, 1048 becomes the rectangle 0,
    // 32, 1920, 1080.
    net = ui::PixelRect{to_int32(a[0]), to_int32(a[1]), to_int32(a[0] + a[2]), to_int32(a[1] + a[3])};
  }
  return choose_work_area(net, primary_output(display(), root()), size);
}

void X11Platform::move_resize(ui::PixelPoint corner, ui::PixelSize outer) {
  if (!display_ || window_ == 0) return;
  const Frame f = frame();
  // The caller's size includes the frame, while X sizes the client area. At least 1 remains,
  // because the server refuses a window of zero width or height.
  const ui::PixelSize client{std::max(1, ui::add_saturated(outer.width, -(int64_t{f.left} + f.right))),
                             std::max(1, ui::add_saturated(outer.height, -(int64_t{f.top} + f.bottom)))};
  XMemory<XSizeHints> hints(XAllocSizeHints());
  if (hints) {
    hints->flags = USPosition | USSize | PMinSize | PMaxSize;
    hints->x = corner.x;
    hints->y = corner.y;
    // Equal minimum and maximum sizes tell the window manager that the user may not resize the
    // board.
    hints->width = hints->min_width = hints->max_width = client.width;
    hints->height = hints->min_height = hints->max_height = client.height;
    XSetWMNormalHints(display(), window_, hints.get());
  }
  // Announces the corner, so that the ConfigureNotify this request causes is not taken for a
  // user's move.
  moves_.placed(corner);
  XMoveResizeWindow(display(), window_, corner.x, corner.y, static_cast<unsigned>(client.width),
                    static_cast<unsigned>(client.height));
  // Set at once, so a paint that comes before the ConfigureNotify already uses the new size.
  client_ = client;
}

void X11Platform::place(ui::PixelPoint corner, ui::PixelSize size) { move_resize(corner, size); }

void X11Platform::show() {
  if (!display_ || window_ == 0) return;
  XMapRaised(display(), window_);
  // Runs the loop until the first paint; the deadline keeps start-up from hanging if no Expose
  // arrives.
  handle_events([this] { return painted_; }, Clock::now() + kFirstPaintWait);
}

ui::PixelPoint X11Platform::client_to_screen(ui::PixelPoint client) {
  if (!display_ || window_ == 0) return client;
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display(), window_, root(), client.x, client.y, &x, &y, &child)) {
    return client;
  }
  return {x, y};
}

void X11Platform::run_message_loop() {
  handle_events([] { return false; }, std::nullopt);
}

// Each round drains the queue, paints at most once, reports a finished move, tests done() and only
// then sleeps. The order matters: several exposures merge into one paint, and show() sees painted_
// before it would wait.
template <class Done>
void X11Platform::handle_events(Done done, std::optional<Clock::time_point> deadline) {
  if (!display_) return;
  while (!quit_) {
    while (!quit_ && XPending(display()) > 0) {
      XEvent event;
      XNextEvent(display(), &event);
      dispatch(event);
    }
    if (quit_) break;
    if (needs_paint_) paint();
    if (moves_.take_ended(Clock::now()) && controller_ != nullptr) {
      perform(controller_->exit_size_move(), *this);
      // The actions just performed may have queued events or asked for a paint, so these go first.
      continue;
    }
    if (done()) break;
    // Painting and the roles may have read events into Xlib's queue, where
    // poll cannot see them.
    if (XEventsQueued(display(), QueuedAfterFlush) > 0) continue;
    // Sleep until the server sends something, a move has rested, or the
    // deadline has come.
    const Clock::time_point now = Clock::now();
    std::optional<Clock::duration> wait = moves_.time_left(now);
    if (deadline) {
      if (now >= *deadline) break;
      // The nearer of the two times wins: a move with 250 ms left and a deadline in 100 ms give
      // 100 ms.
      wait = std::min(wait.value_or(*deadline - now), *deadline - now);
    }
    XFlush(display());
    pollfd fd{ConnectionNumber(display()), POLLIN, 0};
    // Rounded up, because a remainder of 0.4 ms cut to 0 would make the loop spin until the time
    // came; -1 sleeps until the server sends something.
    const int timeout =
        wait ? static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*wait).count()) : -1;
    poll(&fd, 1, timeout);
  }
  XFlush(display());
}

void X11Platform::dispatch(XEvent& event) {
  // Handled before the window filter, since this event goes to every client and belongs to no
  // window of ours.
  if (event.type == MappingNotify) {
    // Our own bindings change the map too; XKeysymToKeycode must see them.
    XRefreshKeyboardMapping(&event.xmapping);
    return;
  }
  if (window_ == 0 || event.xany.window != window_ || controller_ == nullptr) return;
  switch (event.type) {
    case Expose:
      // The count tells how many Expose events still follow; the whole board is painted, so the
      // last one is enough.
      if (event.xexpose.count == 0) needs_paint_ = true;
      break;
    case ButtonPress:
      if (event.xbutton.button == Button1) {
        perform(controller_->button_down({event.xbutton.x, event.xbutton.y}), *this);
      }
      break;
    case ButtonRelease:
      if (event.xbutton.button == Button1) {
        perform(controller_->button_up({event.xbutton.x, event.xbutton.y}), *this);
      }
      break;
    case ConfigureNotify:
      client_ = {event.xconfigure.width, event.xconfigure.height};
      // The event's own coordinates may be relative to a window manager's frame, so the corner is
      // asked of the server instead.
      if (const std::optional<ui::PixelPoint> corner = window_corner()) {
        moves_.configured(*corner, Clock::now());
      }
      break;
    case ClientMessage:
      if (event.xclient.message_type == (*atoms_)[Atoms::kProtocols] && event.xclient.format == 32 &&
          static_cast<Atom>(event.xclient.data.l[0]) == (*atoms_)[Atoms::kDeleteWindow]) {
        perform(controller_->close(), *this);
      }
      break;
    case DestroyNotify:
      if (event.xdestroywindow.window == window_) {
        // Cleared before the controller is told, so that nothing it asks for reaches the window
        // that is gone.
        window_ = 0;
        perform(controller_->destroyed(), *this);
      }
      break;
    default:
      break;
  }
}

void X11Platform::paint() {
  // Cleared first, so a request made during the paint is kept for the next round.
  needs_paint_ = false;
  if (window_ == 0 || controller_ == nullptr || client_.width <= 0 || client_.height <= 0) return;
  if (!paint_frame(renderer_, text_.get(), controller_->paint(client_), client_)) return;
  const ui::PixelView pixels = renderer_.pixels();
  // The surface borrows the renderer's pixels without copying them, and its stride assumes rows of
  // four bytes a pixel with no padding.
  const CairoSurface image(cairo_image_surface_create_for_data(
      pixels.data, CAIRO_FORMAT_ARGB32, pixels.width, pixels.height, pixels.width * 4));
  CairoSurface target(cairo_xlib_surface_create(display(), window_,
                                                DefaultVisual(display(), DefaultScreen(display())),
                                                client_.width, client_.height));
  Cairo cr(cairo_create(target.get()));
  // Replaces the window's pixels instead of blending the picture over the old ones.
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr.get(), image.get(), 0, 0);
  cairo_paint(cr.get());
  cairo_surface_flush(target.get());
  painted_ = true;
}

// The implicit grab of a button press holds the pointer for the window
// until the release, which is what the capture is for.
void X11Platform::capture() {}
void X11Platform::release_capture() {}

// Painted once the events that are waiting have been handled.
void X11Platform::invalidate() { needs_paint_ = true; }

void X11Platform::send_input(std::span<const InputRecord> records) {
  if (sender_) sender_->send(plan_keystrokes(records));
}

void X11Platform::set_window_rect(const ui::PixelRect& rect) {
  // The edges become a corner and an outer size: 40, 30, 859, 460 gives the corner 40, 30 and 819
  // x 430.
  move_resize({rect.left, rect.top},
              {ui::add_saturated(rect.right, -int64_t{rect.left}),
               ui::add_saturated(rect.bottom, -int64_t{rect.top})});
}

std::optional<ui::PixelPoint> X11Platform::window_corner() {
  if (!display_ || window_ == 0) return std::nullopt;
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display(), window_, root(), 0, 0, &x, &y, &child)) return std::nullopt;
  const Frame f = frame();
  // Steps back from the client's origin to the frame's corner, the form move_resize() takes:
  // origin 42, 54 with a left margin of 2 and a top one of 24 gives 40, 30.
  return ui::PixelPoint{ui::add_saturated(x, -int64_t{f.left}), ui::add_saturated(y, -int64_t{f.top})};
}

void X11Platform::destroy_window() {
  if (!display_ || window_ == 0) return;
  // window_ keeps its value here; the DestroyNotify that follows clears it and informs the
  // controller.
  XDestroyWindow(display(), window_);
  XFlush(display());
}

// Only sets the flag; the loop tests it after each event and leaves without another paint.
void X11Platform::quit() { quit_ = true; }

}  // namespace kiv::osk
