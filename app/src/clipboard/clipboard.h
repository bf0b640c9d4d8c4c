// The clipboard as the companion's commands use it: Unicode text, and a
// picture in two forms (a PNG under the registered format "PNG" and a
// 32-bit CF_DIBV5 bitmap), so other programs can paste either.
//
// The clipboard itself is core's seam (core/src/platform/clipboard.h): the
// Windows clipboard, the folder of one file per format held under flock on
// Linux (folder_clipboard.h), or a scripted fake for tests
// (app/src/testing/fake_clipboard.h). What a command does with it and the
// texts the page shows are decided once, below.
//
// Threads: one handle belongs to AppState and is used under its clipboard
// lock only, so one operation at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/src/clipboard/picture.h"
#include "core/src/base/result.h"
#include "core/src/platform/clipboard.h"

namespace kiv::app {

// The handle of this platform. Making it cannot fail; a clipboard that
// cannot be reached fails to open.
std::shared_ptr<core::Clipboard> system_clipboard();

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
std::string read_clipboard_text(core::Clipboard& clipboard);

// Replaces the clipboard's content with `text`. A failure to empty it first
// is ignored; the errors are the page's texts above.
core::Status write_clipboard_text(core::Clipboard& clipboard, std::string_view text);

// Converts the picture to both forms first, so a picture that cannot be
// converted leaves the clipboard alone; then empties the clipboard and
// places the PNG, then the bitmap. A failure after the emptying leaves it
// empty or holding the PNG alone. The clipboard is closed in every case.
core::Status copy_clipboard_image(core::Clipboard& clipboard, const RgbaImage& image);

}  // namespace kiv::app
