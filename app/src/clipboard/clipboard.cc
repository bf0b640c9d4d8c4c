/*
 * Moves text and pictures between the program's own forms and the clipboard. Each operation holds
 * the clipboard through a scope guard, and conversions stay outside that hold: writes convert
 * before opening, and a read converts after closing. A failed read becomes empty text, while
 * failed writes return the page's error texts.
 */
#include "app/src/clipboard/clipboard.h"

#include "core/src/base/utf.h"

namespace kiv::app {

namespace {

// Closes the clipboard on every path out of an operation.
class OpenClipboard {
 public:
  explicit OpenClipboard(core::Clipboard& clipboard) : clipboard_(clipboard), open_(clipboard.open()) {}
  ~OpenClipboard() {
    // A clipboard that did not open is not ours to close.
    if (open_) clipboard_.close();
  }
  OpenClipboard(const OpenClipboard&) = delete;
  OpenClipboard& operator=(const OpenClipboard&) = delete;
  bool is_open() const { return open_; }

 private:
  core::Clipboard& clipboard_;
  const bool open_;
};

bool is_high_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// UTF-8 of well-formed UTF-16; none when a surrogate stands alone.
std::optional<std::string> strict_utf8(std::u16string_view units) {
  for (size_t i = 0; i < units.size(); ++i) {
    if (is_high_surrogate(units[i])) {
      // The end is tested first, so a high surrogate in last place is refused without reading past
      // the text.
      if (i + 1 == units.size() || !is_low_surrogate(units[i + 1])) return std::nullopt;
      // Steps over the low half, which the next round would otherwise refuse as standing alone.
      // U+1F600 is the pair D83D DE00.
      ++i;
    } else if (is_low_surrogate(units[i])) {
      return std::nullopt;
    }
  }
  return core::utf16_to_utf8(units);
}

core::Error unknown(std::string_view step) { return core::Error::io(std::string(kClipboardUnknown) + std::string(step)); }

}  // namespace

std::string read_clipboard_text(core::Clipboard& clipboard) {
  // Declared outside the block so that the units outlive the hold on the clipboard.
  std::optional<std::u16string> units;
  {
    OpenClipboard open(clipboard);
    if (!open.is_open()) return "";
    units = clipboard.text();
  }
  if (!units) return "";
  std::u16string_view text = *units;
  // Without a NUL, find gives npos and substr keeps everything. Cutting before the surrogate check
  // means that units after the NUL cannot spoil the text.
  text = text.substr(0, text.find(u'\0'));
  return strict_utf8(text).value_or("");
}

core::Status write_clipboard_text(core::Clipboard& clipboard, std::string_view text) {
  std::u16string units = core::utf8_to_utf16(text);
  // Empty text therefore still places one unit, the NUL.
  units.push_back(u'\0');
  const std::string bytes = core::utf16le_bytes(units);
  OpenClipboard open(clipboard);
  if (!open.is_open()) return core::Error::io(std::string(kClipboardBusy));
  (void)clipboard.empty();
  // Reports a fixed text here, where the picture path passes on the clipboard's own detail.
  if (!clipboard.place(core::kUnicodeTextFormat, bytes).ok()) return unknown(kTextNotPlaced);
  return {};
}

core::Status copy_clipboard_image(core::Clipboard& clipboard, const RgbaImage& image) {
  core::Result<std::string> png = png_from_rgba(image);
  core::Result<std::string> dib = dibv5_from_rgba(image);
  if (!png || !dib) return core::Error::invalid(std::string(kNotConverted));
  OpenClipboard open(clipboard);
  if (!open.is_open()) return core::Error::io(std::string(kClipboardBusy));
  // Unlike the text path, a failure to empty stops the copy, so the old content is not mixed with
  // a new picture.
  if (core::Status st = clipboard.empty(); !st) return unknown(st.error().detail);
  if (core::Status st = clipboard.place(core::kPngFormat, *png); !st) return unknown(st.error().detail);
  if (core::Status st = clipboard.place(core::kDibV5Format, *dib); !st) return unknown(st.error().detail);
  return {};
}

}  // namespace kiv::app
