// kiv-osk as a person meets it, on an Xvfb display of its own with no
// window manager: the window's place, size and properties, the key dump,
// clicks that type into the focused window, the pressed key's colour, the
// saved position, a second start and a start without a display.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/src/base/json.h"
#include "core/src/testing/child_process.h"
#include "core/src/testing/scratch_folder.h"
#include "core/src/testing/xvfb.h"

// After the project's headers: Xlib's macros would rewrite them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <poll.h>

#include "osk/src/x11/x11_handles.h"

namespace kiv::osk {
namespace {

namespace fs = std::filesystem;
using core::testing::ChildProcess;
using core::testing::run;
using core::testing::wait_until;
using core::testing::Xvfb;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Gives nothing when the file can't be opened, which keeps a missing file apart from an empty one.
// Tests that poll with this compare the optional straight to a string, and a file not yet written
// simply compares unequal.
std::optional<std::string> file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// One key of the board's dump. x and y are the key's centre in screen coordinates, so they go to
// xdotool without adding the window's corner.
struct DumpedKey {
  std::optional<std::string> key;
  std::string label;
  std::string text;
  int x = 0;
  int y = 0;
};

// Text that doesn't parse gives an empty list, which the callers' checks on the number of keys
// then catch. Only "key" may be absent from an item; label, text, x and y must be there.
std::vector<DumpedKey> read_dump(const std::string& text) {
  std::vector<DumpedKey> keys;
  core::Result<core::json::Value> parsed = core::json::parse(text);
  if (!parsed.ok()) return keys;
  for (const core::json::Value& item : parsed->items) {
    DumpedKey k;
    if (const auto* v = item.find("key"); v && v->is_string()) k.key = v->string;
    k.label = item.find("label")->string;
    k.text = item.find("text")->string;
    k.x = static_cast<int>(item.find("x")->number);
    k.y = static_cast<int>(item.find("y")->number);
    keys.push_back(k);
  }
  return keys;
}

struct Geometry {
  int x = 0, y = 0;
  unsigned width = 0, height = 0;
  bool operator==(const Geometry&) const = default;
};

// Lets gtest print both geometries when an EXPECT_EQ fails.
std::ostream& operator<<(std::ostream& o, const Geometry& g) {
  return o << g.width << " x " << g.height << " at (" << g.x << ", " << g.y << ")";
}

// A small window that holds the input focus and logs every key pressed in
// it: the keysym and the UTF-8 bytes of Xutf8LookupString. It reads the
// core keyboard map, which a MappingNotify refreshes whole: Xlib's XKB
// path refreshes only part of its copy after several keycodes change at
// once, and would find nothing on all but one of a conjunct's keycodes.
class Receiver {
 public:
  struct Key {
    unsigned long keysym = 0;
    std::string bytes;
    bool operator==(const Key&) const = default;
  };

  // The comma expression fixes the order: XkbIgnoreExtension affects only displays opened after
  // it. The locale and modifiers come before XOpenIM, which reads them; "@im=none" keeps Xlib on
  // its built-in input method instead of an outside server, so key presses are composed in this
  // process.
  explicit Receiver(const std::string& display_name)
      : display_((XkbIgnoreExtension(True), XOpenDisplay(display_name.c_str()))) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    XSetLocaleModifiers("@im=none");
    Display* d = display_.get();
    window_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 300, 200, 0, 0, 0xFFFFFF);
    XSelectInput(d, window_, KeyPressMask | StructureNotifyMask);
    im_ = XOpenIM(d, nullptr, nullptr, nullptr);
    if (im_ != nullptr) {
      ic_ = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window_,
                      XNFocusWindow, window_, nullptr);
    }
    XMapWindow(d, window_);
    XEvent e;
    // Waits for MapNotify because XSetInputFocus on a window that isn't viewable yet fails with
    // BadMatch. The StructureNotifyMask selected before mapping is what delivers that event.
    do XWindowEvent(d, window_, StructureNotifyMask, &e);
    while (e.type != MapNotify);
    XSetInputFocus(d, window_, RevertToParent, CurrentTime);
    // The round trip makes sure the server has handled the focus request before the board is
    // started.
    XSync(d, False);
  }

  // The input context goes before its input method, and both before display_, which is destroyed
  // after this body has run.
  ~Receiver() {
    if (ic_ != nullptr) XDestroyIC(ic_);
    if (im_ != nullptr) XCloseIM(im_);
  }

  // Asks the server instead of tracking focus events, so it also notices a focus taken by another
  // client.
  bool has_focus() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_.get(), &focus, &revert);
    return focus == window_;
  }

  // The next key pressed, or none within the deadline.
  std::optional<Key> next(std::chrono::milliseconds deadline = 5s) {
    Display* d = display_.get();
    const Clock::time_point end = Clock::now() + deadline;
    for (;;) {
      // Empties Xlib's own queue before poll, which sees only the socket: an event already read
      // into the queue would not wake it. XPending also flushes pending requests.
      while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        // Has to happen before the following KeyPress is looked up, or a keycode that was just
        // remapped would still give its old keysym. MappingNotify arrives without being selected.
        if (e.type == MappingNotify) XRefreshKeyboardMapping(&e.xmapping);
        // The input method sees each event first, and one it consumes is not a key for the test.
        // Other event types, such as further window notifications, are dropped here as well.
        if (e.type != KeyPress || XFilterEvent(&e, window_)) continue;
        char buffer[64];
        KeySym keysym = 0;
        Status status = 0;
        // Without an input context it falls back to XLookupString, which gives Latin-1 instead of
        // UTF-8. Neither call ends the buffer with a zero, so the length n builds the string.
        const int n = ic_ != nullptr
                          ? Xutf8LookupString(ic_, &e.xkey, buffer, sizeof buffer, &keysym, &status)
                          : XLookupString(&e.xkey, buffer, sizeof buffer, &keysym, nullptr);
        return Key{keysym, std::string(buffer, static_cast<size_t>(std::max(n, 0)))};
      }
      // Worked out again on each pass, so unrelated events don't extend the deadline: with 5 s
      // allowed and an event after 2 s, the next poll waits about 3000 ms. Less than a whole
      // millisecond counts as expired.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      poll(&p, 1, static_cast<int>(left.count()));
    }
  }

 private:
  DisplayHandle display_;
  Window window_ = 0;
  XIM im_ = nullptr;
  XIC ic_ = nullptr;
};

// gtest builds a new fixture for each test, so each has its own server and its own folder; saved
// positions, resources and windows don't carry over between tests. Within one test, successive
// starts share the folder, which is how a saved position reaches the next start.
class BoardWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
    display_.reset(XOpenDisplay(xvfb_.display().c_str()));
    ASSERT_TRUE(display_);
  }

  Display* d() { return display_.get(); }

  // APPDATA points at the test's folder, so the board keeps its position in
  // Kiv/onscreen-keyboard.json below it, where ReopensWhereItWasLeft looks.
  std::map<std::string, std::optional<std::string>> environment(const fs::path& dump) {
    return {{"DISPLAY", xvfb_.display()}, {"APPDATA", dir_.string()}, {"KIV_OSK_DUMP", dump.string()}};
  }

  // Starts kiv-osk and waits for its key dump, written once the window
  // has had its first paint.
  std::unique_ptr<ChildProcess> start(std::vector<DumpedKey>* keys = nullptr) {
    const fs::path dump = dir_ / "dump.json";
    // Without this, a second start within a test would be satisfied at once by the dump of the
    // first.
    fs::remove(dump);
    auto child = std::make_unique<ChildProcess>(std::vector<std::string>{KIV_OSK_PROGRAM}, environment(dump),
                                                ChildProcess::Streams::kInherited);
    EXPECT_TRUE(wait_until([&] { return fs::exists(dump) && fs::file_size(dump) > 0; }))
        << "no key dump";
    // The dump is written whole; its last byte is the closing bracket.
    EXPECT_TRUE(wait_until([&] {
      const std::optional<std::string> t = file_text(dump);
      return t && !t->empty() && t->back() == ']';
    }));
    if (keys != nullptr) *keys = read_dump(file_text(dump).value_or(""));
    return child;
  }

  // Searches only the root's direct children, which is enough while no window manager reparents
  // the board. Gives 0 if there is none.
  Window board() {
    Window root_return = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(d(), DefaultRootWindow(d()), &root_return, &parent, &children, &count);
    // Frees the list on each way out, including the early return from the loop.
    XMemory<Window> owned(children);
    for (unsigned i = 0; i < count; ++i) {
      XClassHint hint{};
      // A window without WM_CLASS, such as the Receiver's, is passed over; the hint's strings are
      // allocated only on success.
      if (!XGetClassHint(d(), children[i], &hint)) continue;
      const bool ours = std::string(hint.res_class) == "KivOnscreenKeyboard";
      XFree(hint.res_name);
      XFree(hint.res_class);
      if (ours) return children[i];
    }
    return 0;
  }

  // Goes on after the first match, unlike board(), so that a second board window would show up in
  // the count.
  int board_count() {
    Window root_return = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(d(), DefaultRootWindow(d()), &root_return, &parent, &children, &count);
    XMemory<Window> owned(children);
    int n = 0;
    for (unsigned i = 0; i < count; ++i) {
      XClassHint hint{};
      if (!XGetClassHint(d(), children[i], &hint)) continue;
      n += std::string(hint.res_class) == "KivOnscreenKeyboard";
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
    return n;
  }

  Geometry geometry(Window w) {
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(d(), w, &root, &x, &y, &width, &height, &border, &depth);
    // XGetGeometry gives a position relative to the parent; this replaces it with the screen
    // position of the window's inner corner.
    XTranslateCoordinates(d(), w, root, 0, 0, &x, &y, &child);
    return {x, y, width, height};
  }

  Atom atom(const char* name) { return XInternAtom(d(), name, False); }

  // Sends what a window manager would send when the user closes the window, since none runs here.
  // With NoEventMask the event goes to the client that created the window. It returns without
  // waiting, so callers wait for the process to exit.
  void close_board(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atom("WM_PROTOCOLS");
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(atom("WM_DELETE_WINDOW"));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d(), w, False, NoEventMask, &e);
    XFlush(d());
  }

  int xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, {{"DISPLAY", xvfb_.display()}});
  }

  void click(const DumpedKey& k) {
    EXPECT_EQ(xdotool({"mousemove", std::to_string(k.x), std::to_string(k.y), "click", "1"}), 0);
  }

  // Reads from the root window, which includes the windows shown on it, so x and y are screen
  // coordinates. The mask drops bits outside the 24 colour bits. A failed read gives 0, which
  // matches neither face colour the tests look for.
  unsigned long pixel(int x, int y) {
    XImage* image = XGetImage(d(), DefaultRootWindow(d()), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    const unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
  }

  void screenshot(const fs::path& path) {
    const int w = DisplayWidth(d(), 0), h = DisplayHeight(d(), 0);
    XImage* image = XGetImage(d(), DefaultRootWindow(d()), 0, 0, w, h, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    // The surface borrows the image's pixels instead of copying them, so the image must be
    // destroyed after it.
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(image->data), CAIRO_FORMAT_RGB24, w, h, image->bytes_per_line);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    XDestroyImage(image);
  }

  // Declared before display_ so that it is destroyed after it: the connection closes while its
  // server still runs.
  Xvfb xvfb_;
  DisplayHandle display_;
  fs::path dir_ = core::testing::scratch_folder();
};

TEST_F(BoardWindow, OpensCentredAboveTheBottomOfABareScreen) {
  std::vector<DumpedKey> keys;
  auto osk = start(&keys);
  const Window w = board();
  ASSERT_NE(w, 0u);
  // The middle is 552 + 815 / 2 = 959.5 and the bottom edge 655 + 401 = 1056. The larger board in
  // SizedForXftDpi has its middle at 349 + 611 = 960 and the same bottom edge, 455 + 601.
  EXPECT_EQ(geometry(w), (Geometry{552, 655, 815, 401}));

  ASSERT_EQ(keys.size(), 111u);
  EXPECT_EQ(keys[0].text, "\u0995");
  // The first key spans (14, 32) to (50, 68) inside the window, so its centre is (32, 50): 552 +
  // 32 = 584 and 655 + 50 = 705.
  EXPECT_EQ(keys[0].x, 584);
  EXPECT_EQ(keys[0].y, 705);
  EXPECT_EQ(keys[110].key, "enter");

  // Never given the focus, above other windows, closed through
  // WM_DELETE_WINDOW, neither larger nor smaller than the board.
  XMemory<XWMHints> hints(XGetWMHints(d(), w));
  ASSERT_TRUE(hints);
  // The input field means something only when this flag is set; without it, a False there would
  // prove nothing.
  EXPECT_TRUE(hints->flags & InputHint);
  EXPECT_FALSE(hints->input);
  Atom* protocols = nullptr;
  int count = 0;
  ASSERT_TRUE(XGetWMProtocols(d(), w, &protocols, &count));
  XMemory<Atom> owned(protocols);
  // Compares the whole list, so an added WM_TAKE_FOCUS would fail here too.
  EXPECT_EQ(std::vector<Atom>(protocols, protocols + count), std::vector<Atom>{atom("WM_DELETE_WINDOW")});
  XSizeHints size{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(d(), w, &size, &supplied));
  EXPECT_EQ(size.min_width, 815);
  EXPECT_EQ(size.max_width, 815);
  EXPECT_EQ(size.min_height, 401);
  EXPECT_EQ(size.max_height, 401);

  // Returns the property's raw bytes. If it is absent or has another type, the server hands over
  // no items and the string is empty, so the checks below fail.
  auto property = [&](const char* name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d(), w, atom(name), 0, 1024, False, type, &actual, &format, &n, &after, &data);
    XMemory<unsigned char> bytes(data);
    // Xlib hands 32-bit items out as longs.
    const size_t item = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
    return std::string(reinterpret_cast<const char*>(data), data ? n * item : 0);
  };
  EXPECT_EQ(property("_NET_WM_NAME", atom("UTF8_STRING")), "Kiv On-screen Keyboard");
  const std::string state = property("_NET_WM_STATE", XA_ATOM);
  // Exactly one atom, so the state holds nothing besides the one compared below.
  ASSERT_EQ(state.size(), sizeof(long));
  long above = 0;
  std::memcpy(&above, state.data(), sizeof above);
  EXPECT_EQ(static_cast<Atom>(above), atom("_NET_WM_STATE_ABOVE"));
}

TEST_F(BoardWindow, SizedForXftDpi) {
  const std::string resources = "Xft.dpi:\t144\n";
  XChangeProperty(d(), DefaultRootWindow(d()), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.data()),
                  static_cast<int>(resources.size()));
  // The resource has to be on the server before the board starts and reads its scale.
  XSync(d(), False);
  std::vector<DumpedKey> keys;
  auto osk = start(&keys);
  // 144 / 96 is a scale of 1.5: 815 * 1.5 = 1222.5 and 401 * 1.5 = 601.5, both rounded down.
  EXPECT_EQ(geometry(board()), (Geometry{349, 455, 1222, 601}));
  ASSERT_FALSE(keys.empty());
  // (14, 32, 50, 68) at 1.5 is (21, 48, 75, 102): centre (48, 75).
  EXPECT_EQ(keys[0].x, 349 + 48);
  EXPECT_EQ(keys[0].y, 455 + 75);
}

TEST_F(BoardWindow, ClicksTypeIntoTheFocusedWindow) {
  // Takes the focus before the board opens, so the keys arrive here only if opening and clicking
  // the board leave the focus alone.
  Receiver receiver(xvfb_.display());
  ASSERT_TRUE(receiver.has_focus());
  std::vector<DumpedKey> keys;
  auto osk = start(&keys);
  ASSERT_EQ(keys.size(), 111u);
  auto by_label = [&](const std::string& label) {
    for (const DumpedKey& k : keys) {
      if (k.label == label) return k;
    }
    // Doesn't stop the test by itself: the caller gets an empty key at (0, 0).
    ADD_FAILURE() << "no key " << label;
    return DumpedKey{};
  };

  using Key = Receiver::Key;
  // A character without a keysym of its own uses 0x1000000 plus its code point, so U+0995 is
  // 0x1000995. The conjunct must arrive as three key presses in order, and the dotted circle in a
  // vowel sign's label is not typed.
  const struct {
    std::string label;
    std::vector<Key> expected;
  } cases[] = {
      {"\u0995", {{0x1000995, "\u0995"}}},
      {"\u0995\u09CD\u09B7", {{0x1000995, "\u0995"}, {0x10009CD, "\u09CD"}, {0x10009B7, "\u09B7"}}},
      {"\u25CC\u09BE", {{0x10009BE, "\u09BE"}}},
      {"ZWNJ", {{0x100200C, "\u200C"}}},
      {"Tab", {{0xFF09, "\t"}}},
      {"Space", {{0x20, " "}}},
      {"Backspace", {{0xFF08, "\b"}}},
      {"Enter", {{0xFF0D, "\r"}}},
  };
  // Keys are read in order from one queue, so a surplus key from one case turns up as a mismatch
  // in the next.
  for (const auto& c : cases) {
    click(by_label(c.label));
    for (const Key& expected : c.expected) {
      const std::optional<Key> got = receiver.next();
      ASSERT_TRUE(got) << c.label;
      EXPECT_EQ(got->keysym, expected.keysym) << c.label;
      EXPECT_EQ(got->bytes, expected.bytes) << c.label;
    }
  }

  // Held down, the key shows its pressed face; released over another key,
  // it sends nothing, so the next key to arrive is the one clicked after.
  const DumpedKey& ka = keys[0];
  const DumpedKey& kha = keys[1];
  ASSERT_EQ(xdotool({"mousemove", std::to_string(ka.x), std::to_string(ka.y), "mousedown", "1"}), 0);
  // Left of the label, inside the face: the key is 36 pixels wide.
  EXPECT_TRUE(wait_until([&] { return pixel(ka.x - 14, ka.y) == 0xE6E2D8; }));
  screenshot(dir_ / "pressed.png");
  ASSERT_EQ(xdotool({"mousemove", std::to_string(kha.x), std::to_string(kha.y), "mouseup", "1"}), 0);
  // The face returning to normal shows that the board has handled the release, before the next
  // click starts.
  EXPECT_TRUE(wait_until([&] { return pixel(ka.x - 14, ka.y) == 0xFCFCFB; }));
  click(kha);
  const std::optional<Key> next = receiver.next();
  ASSERT_TRUE(next);
  // Had the abandoned press typed anything, U+0995 would have come first.
  EXPECT_EQ(next->bytes, "\u0996");
  EXPECT_TRUE(receiver.has_focus());
}

TEST_F(BoardWindow, ReopensWhereItWasLeft) {
  const fs::path saved = dir_ / "Kiv" / "onscreen-keyboard.json";
  {
    auto osk = start();
    close_board(board());
    EXPECT_EQ(osk->wait(), 0);
    // The position is written on closing even though the window was never moved.
    EXPECT_EQ(file_text(saved), R"({"x":552,"y":655})");
  }

  auto osk = start();
  const Window w = board();
  // A second start only shows the running board: it exits at once and
  // writes no dump.
  const fs::path second_dump = dir_ / "second.json";
  ChildProcess second({KIV_OSK_PROGRAM}, environment(second_dump), ChildProcess::Streams::kInherited);
  EXPECT_EQ(second.wait(), 0);
  EXPECT_FALSE(fs::exists(second_dump));
  EXPECT_EQ(board_count(), 1);

  // A move is saved once the window has rested.
  EXPECT_EQ(xdotool({"windowmove", std::to_string(w), "100", "200"}), 0);
  // Polls because the save comes only after the rest period; until then the file still holds the
  // old corner.
  EXPECT_TRUE(wait_until([&] { return file_text(saved) == R"({"x":100,"y":200})"; }));
  close_board(w);
  EXPECT_EQ(osk->wait(), 0);

  // The earlier process has to be gone by now, or this start would only show the running board and
  // write no dump.
  osk = start();
  EXPECT_EQ(geometry(board()), (Geometry{100, 200, 815, 401}));
  close_board(board());
  EXPECT_EQ(osk->wait(), 0);
}

// A plain TEST without the fixture, so no Xvfb is started. The exit code tells this failure from a
// normal close, which gives 0.
TEST(NoDisplay, Exits101) {
  EXPECT_EQ(run({KIV_OSK_PROGRAM}, {{"DISPLAY", std::nullopt}, {"KIV_OSK_DUMP", std::nullopt}}), 101);
}

}  // namespace
}  // namespace kiv::osk
