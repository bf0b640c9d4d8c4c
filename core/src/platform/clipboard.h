// The system clipboard as the house uses it: the companion's clipboard
// commands read and place text and pictures, the text service places a
// sticker or GIF before it pastes. It only opens, empties, reads the text
// and places bytes under a format; what is placed, and the texts a person
// sees for a failure, are decided by the callers.
//
// Its forms: the Windows clipboard (win32/clipboard_win32.h), the
// companion's folder clipboard on Linux (app/src/clipboard/
// folder_clipboard.h), kiv-sim's simulated clipboard (tsf/src/
// sim_clipboard.h, which the text service reaches on Linux through its
// host link) and a scripted fake for tests (app/src/testing/
// fake_clipboard.h).
//
// Threads: a handle is used by one thread at a time (its owner says which);
// between open() and close() the clipboard is this program's alone.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/src/base/result.h"
#include "core/src/platform/clock.h"

namespace kiv::core {

// The standard formats by the system's numbers.
inline constexpr uint32_t kCfUnicodeText = 13;
inline constexpr uint32_t kCfHdrop = 15;
inline constexpr uint32_t kCfDibV5 = 17;

// A format: a standard one by its number, or one registered by name (its
// number 0), which the clipboard registers when bytes are placed under it.
// Names are the program's own constants.
struct ClipboardFormat {
  uint32_t number = 0;
  std::string_view name;

  constexpr bool registered() const { return number == 0; }
  // The name of a registered format, else the number in decimal.
  std::string label() const;
  auto operator<=>(const ClipboardFormat&) const = default;
};

inline constexpr ClipboardFormat kUnicodeTextFormat{kCfUnicodeText, {}};
inline constexpr ClipboardFormat kDibV5Format{kCfDibV5, {}};
inline constexpr ClipboardFormat kPngFormat{0, "PNG"};

class Clipboard {
 public:
  virtual ~Clipboard() = default;

  // Opens the clipboard for no window; false when it cannot be had (another
  // program holds it, and a handle made to retry has waited for it).
  virtual bool open() = 0;
  // Closes what open() opened; nothing when it is not open.
  virtual void close() = 0;

  // The calls below are made only while open. Failures carry the
  // description of the step that failed as their detail.
  virtual Status empty() = 0;
  // The Unicode text as stored (a NUL and whatever follows it included),
  // or none when the clipboard holds no text or it cannot be read.
  virtual std::optional<std::u16string> text() = 0;
  // Places `bytes` under `format` (text as UTF-16LE units ending in a NUL),
  // registering a named format first.
  virtual Status place(const ClipboardFormat& format, std::string_view bytes) = 0;
};

// How often a clipboard's open() tries while another program holds it.
struct OpenRetries {
  int attempts = 8;
  std::chrono::milliseconds pause{25};
  // Sleeps between the attempts; the system's monotonic clock when null.
  const MonotonicClock* clock = nullptr;
};

// Tries `try_open` up to `retries.attempts` times, pausing between tries.
bool retry_open(const OpenRetries& retries, const std::function<bool()>& try_open);

// Text units as the clipboard stores them, UTF-16 little-endian; none for
// an odd number of bytes.
std::string utf16le_bytes(std::u16string_view units);
std::optional<std::u16string> utf16le_units(std::string_view bytes);

}  // namespace kiv::core
