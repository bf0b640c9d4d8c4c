// The on-screen keyboard's figures: one full paint of the board through ui's
// cairo renderer and pango engine at scales 1.0 and 2.0 (the plan, the
// picture and every label shaped), and the time from starting kiv-osk under Xvfb to its first paint
// (its key dump is written right after that paint). Prints p50, p99 and the
// worst time of each. Run by hand; it starts its own Xvfb.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/src/base/file_io.h"
#include "core/src/testing/child_process.h"
#include "core/src/testing/xvfb.h"
#include "osk/src/testing/built_in_board.h"
#include "osk/src/ui_painter.h"
#include "ui/src/cairo/cairo_renderer.h"
#include "ui/src/cairo/pango_text_engine.h"

#include <X11/Xlib.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace kiv::osk;
using kiv::osk::testing::built_in_board;

struct Figures {
  std::vector<double> millis;
  void add(Clock::duration d) { millis.push_back(std::chrono::duration<double, std::milli>(d).count()); }
  void print(const char* what) {
    std::sort(millis.begin(), millis.end());
    auto at = [this](double q) {
      return millis[std::min(millis.size() - 1, static_cast<size_t>(q * millis.size()))];
    };
    std::printf("%-22s n=%-5zu p50 %7.2f ms   p99 %7.2f ms   worst %7.2f ms\n", what, millis.size(),
                at(0.50), at(0.99), millis.back());
  }
};

void paint_figures(float scale, const char* what) {
  OskState board = built_in_board(scale);
  board.pressed = 0;
  const kiv::ui::PixelSize client{device_value(board.client_width, scale),
                                  device_value(board.client_height, scale)};
  kiv::ui::CairoRenderer renderer;
  auto text = kiv::ui::PangoTextEngine::create().value_or(nullptr);
  Figures f;
  for (int i = 0; i < 300; ++i) {
    const Clock::time_point start = Clock::now();
    if (!paint_frame(renderer, text.get(), paint_plan(board, client), client)) std::abort();
    f.add(Clock::now() - start);
  }
  f.print(what);
}

bool dump_complete(const fs::path& path) {
  const kiv::core::Result<std::string> text = kiv::core::read_text_file(path);
  return text.ok() && !text->empty() && text->back() == ']';
}

void start_figures() {
  kiv::core::testing::Xvfb xvfb;
  if (xvfb.display().empty()) {
    std::printf("start to first paint: Xvfb did not start\n");
    return;
  }
  const fs::path dir = fs::temp_directory_path() / ("kiv-osk-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  Display* display = XOpenDisplay(xvfb.display().c_str());
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom close = XInternAtom(display, "WM_DELETE_WINDOW", False);
  Figures f;
  for (int i = 0; i < 30; ++i) {
    const fs::path dump = dir / "dump.json";
    fs::remove(dump);
    const Clock::time_point start = Clock::now();
    using kiv::core::testing::ChildProcess;
    ChildProcess osk({KIV_OSK_PROGRAM},
                     {{"DISPLAY", xvfb.display()}, {"APPDATA", dir.string()}, {"KIV_OSK_DUMP", dump.string()}},
                     ChildProcess::Streams::kInherited);
    // Polled often, so the figure is late by a fraction of a millisecond.
    while (!dump_complete(dump) && Clock::now() - start < std::chrono::seconds(10)) {
      usleep(200);
    }
    f.add(Clock::now() - start);
    // Close the board the way a window manager would.
    Window root_return = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count);
    for (unsigned c = 0; c < count; ++c) {
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = children[c];
      e.xclient.message_type = protocols;
      e.xclient.format = 32;
      e.xclient.data.l[0] = static_cast<long>(close);
      XSendEvent(display, children[c], False, NoEventMask, &e);
    }
    if (children != nullptr) XFree(children);
    XFlush(display);
    osk.wait();
  }
  XCloseDisplay(display);
  fs::remove_all(dir);
  f.print("start to first paint");
}

}  // namespace

int main() {
  paint_figures(1.0f, "paint at 1.0");
  paint_figures(2.0f, "paint at 2.0");
  start_figures();
}
