// Owning handles for Xlib objects: the display connection and memory that
// Xlib hands out for XFree.
#pragma once

#include <X11/Xlib.h>

#include <memory>

namespace kiv::osk {

struct DisplayRelease {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayRelease>;

struct XFreeRelease {
  void operator()(void* p) const {
    if (p != nullptr) XFree(p);
  }
};
template <class T>
using XMemory = std::unique_ptr<T, XFreeRelease>;

}  // namespace kiv::osk
