// Performs keystrokes with the XTest extension, one batch per click. Named
// keys use the keycode the keyboard map has for their keysym; every code
// point of a text is bound to a spare keycode (one without symbols) first,
// each distinct code point of the batch to a keycode of its own, and the
// batch's keycodes follow on from the last batch's, so a receiver that
// reads the map late still finds what it was sent. A binding stays
// until a later batch needs the keycode: restoring it at once would race
// with receivers that look the keysym up after the event.
//
// Used on the UI thread; borrows the display connection.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "osk/src/x11/keystrokes.h"

#include <X11/Xlib.h>

namespace kiv::osk {

class XTestSender {
 public:
  explicit XTestSender(Display* display) : display_(display) {}

  // All or nothing: without XTest, or without enough spare keycodes for
  // the batch's code points, nothing is sent.
  void send(const std::vector<Keystroke>& strokes);

 private:
  // Binds each keysym to a spare keycode (one without symbols, or one bound
  // here before) and notes it in `codes`; false when there are too few.
  bool bind(const std::vector<uint32_t>& keysyms, std::map<uint32_t, KeyCode>& codes);

  Display* display_;
  std::map<KeyCode, uint32_t> bound_;  // keycode -> keysym we bound to it
  KeyCode last_used_ = 0;              // the last keycode bound
};

}  // namespace kiv::osk
