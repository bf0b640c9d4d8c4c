/*
 * Turns a batch of keystrokes into fake key events: send() first settles a keycode for each
 * distinct keysym, hands those without one to bind(), and plays the strokes in order once the new
 * map is in place. The table of bindings and the last keycode bound outlive the batch, which is
 * how bind() knows its own keycodes again and carries on round the spares.
 */
#include "osk/src/x11/xtest_sender.h"

#include <X11/extensions/XTest.h>

#include <algorithm>

#include "osk/src/x11/x11_handles.h"

namespace kiv::osk {

bool XTestSender::bind(const std::vector<uint32_t>& keysyms, std::map<uint32_t, KeyCode>& codes) {
  int min_code = 0, max_code = 0, per_code = 0;
  XDisplayKeycodes(display_, &min_code, &max_code);
  const int count = max_code - min_code + 1;
  XMemory<KeySym> map(XGetKeyboardMapping(display_, static_cast<KeyCode>(min_code), count, &per_code));
  if (!map || per_code < 1) return false;

  std::vector<KeyCode> spare;
  for (int i = 0; i < count; ++i) {
    const KeySym* syms = map.get() + i * per_code;
    const auto code = static_cast<KeyCode>(min_code + i);
    const auto ours = bound_.find(code);
    const bool empty = std::all_of(syms, syms + per_code, [](KeySym s) { return s == NoSymbol; });
    // A keycode bound here is spare again only while its first keysym is still the one written; if
    // another client has given it a different symbol since, it is left alone.
    if (empty || (ours != bound_.end() && syms[0] == ours->second)) spare.push_back(code);
  }
  const size_t n = keysyms.size();
  if (spare.size() < n) return false;

  // Each code point on a keycode of its own, following on from the last
  // batch's, so that a receiver still reading that batch finds it intact.
  const auto after = std::upper_bound(spare.begin(), spare.end(), last_used_);
  // With spares 90, 93, 97 and 93 used last, the order becomes 97, 90, 93; after the highest one
  // it starts again at 90.
  std::rotate(spare.begin(), after, spare.end());
  for (size_t i = 0; i < n; ++i) {
    KeySym syms[2] = {keysyms[i], keysyms[i]};  // the same with and without Shift
    XChangeKeyboardMapping(display_, spare[i], 2, syms, 1);
    codes[keysyms[i]] = spare[i];
    bound_[spare[i]] = keysyms[i];
    last_used_ = spare[i];
  }
  // The new map is in place before the first key event.
  XSync(display_, False);
  return true;
}

void XTestSender::send(const std::vector<Keystroke>& strokes) {
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (strokes.empty() || !XTestQueryExtension(display_, &event_base, &error_base, &major, &minor)) {
    return;
  }

  std::map<uint32_t, KeyCode> codes;
  std::vector<uint32_t> to_bind;
  for (const Keystroke& s : strokes) {
    if (codes.count(s.keysym) != 0) continue;
    // 0 is no valid keycode: it marks a keysym that bind() must fill in.
    const KeyCode existing = is_unicode_keysym(s.keysym) ? 0 : XKeysymToKeycode(display_, s.keysym);
    codes[s.keysym] = existing;
    if (existing == 0 &&
        std::find(to_bind.begin(), to_bind.end(), s.keysym) == to_bind.end()) {
      to_bind.push_back(s.keysym);
    }
  }

  if (!to_bind.empty() && !bind(to_bind, codes)) return;
  for (const Keystroke& s : strokes) {
    XTestFakeKeyEvent(display_, codes[s.keysym], s.press ? True : False, CurrentTime);
  }
  XSync(display_, False);
}

}  // namespace kiv::osk
