// The clipboard as the companion's commands use it: Unicode text, and a
// picture in two forms (a PNG under the registered format "PNG" and a
// 32-bit CF_DIBV5 bitmap), so other programs can paste either.
//
// A Clipboard is the platform's handle: the Windows clipboard (win32/), a
// folder of one file per format held under flock on Linux
// (folder_clipboard.h), or a scripted fake for tests (fake_clipboard.h). It
// only opens, empties, reads and places; what a command does with it and
// the texts the page shows are decided once, below.
//
// Threads: one handle belongs to AppState and is used under its clipboard
// lock only, so one operation at a time; between open() and close() the
// clipboard is this program's alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/src/clipboard/picture.h"
#include "core/src/base/result.h"

namespace kiv::app {

enum class ClipFormat { kUnicodeText, kPng, kDibV5 };

// How often open() tries while another program holds the clipboard.
struct OpenRetries {
  int attempts = 8;
  std::chrono::milliseconds pause{25};
  // Waits between attempts; std::this_thread::sleep_for when empty.
  std::function<void(std::chrono::milliseconds)> sleep;
};

// Tries `try_open` up to `retries.attempts` times, pausing between tries.
bool retry_open(const OpenRetries& retries, const std::function<bool()>& try_open);

class Clipboard {
 public:
  virtual ~Clipboard() = default;

  // Opens the clipboard for this program, trying again for a while when
  // another program holds it; false when it stays held or cannot be opened.
  virtual bool open() = 0;
  // Closes what open() opened; nothing when it is not open.
  virtual void close() = 0;

  // The calls below are made only while open. Failures carry the
  // description of the step that failed as their detail.
  virtual core::Status empty() = 0;
  // The Unicode text as stored (a NUL and whatever follows it included),
  // or none when the clipboard holds no text or it cannot be read.
  virtual std::optional<std::u16string> text() = 0;
  // Places `bytes` under `format`: text as UTF-16LE units ending in a NUL,
  // the picture forms as encoded.
  virtual core::Status place(ClipFormat format, std::string_view bytes) = 0;
};

// Text units as the clipboard stores them, UTF-16 little-endian; none for
// an odd number of bytes.
std::string utf16le_bytes(std::u16string_view units);
std::optional<std::u16string> utf16le_units(std::string_view bytes);

// The handle of this platform. Making it cannot fail; a clipboard that
// cannot be reached fails to open.
std::shared_ptr<Clipboard> system_clipboard();

// The texts the page shows for clipboard failures.
inline constexpr std::string_view kClipboardBusy =
    "The native clipboard is not accessible due to being held by another party.";
inline constexpr std::string_view kClipboardUnknown = "Unknown error while interacting with the clipboard: ";
inline constexpr std::string_view kTextNotPlaced = "Could not place the specified text to the clipboard";
inline constexpr std::string_view kNotConverted =
    "The image or the text that was about the be transferred to/from the clipboard could not be "
    "converted to the appropriate format.";

// The clipboard's text as UTF-8, cut at its first NUL; "" when it cannot be
// opened, holds no text, or holds text that is not valid UTF-16.
std::string read_clipboard_text(Clipboard& clipboard);

// Replaces the clipboard's content with `text`. A failure to empty it first
// is ignored; the errors are the page's texts above.
core::Status write_clipboard_text(Clipboard& clipboard, std::string_view text);

// Converts the picture to both forms first, so a picture that cannot be
// converted leaves the clipboard alone; then empties the clipboard and
// places the PNG, then the bitmap. A failure after the emptying leaves it
// empty or holding the PNG alone. The clipboard is closed in every case.
core::Status copy_clipboard_image(Clipboard& clipboard, const RgbaImage& image);

}  // namespace kiv::app
