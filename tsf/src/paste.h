// How a pick from the extras strip or panel ends: a text (an emoji, a
// kaomoji) written into the document in place of what was composed, or a
// sticker or GIF, which no text field takes, put on the clipboard in the
// forms other programs paste (the file's own bytes, the file as a dropped
// file, a 32-bit bitmap, and the mark that keeps it out of clipboard
// history) and pasted with a synthesized Ctrl+V.
//
// Which blocks go on the clipboard (core/src/platform/clipboard.h), in
// which order, is decided by image_clipboard_blocks. UI thread only; the
// clipboard is held open only while the blocks are placed, and the keys go
// after it is closed, so the application can read it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/extras/extras.h"
#include "core/src/platform/clipboard.h"
#include "tsf/src/service.h"
#include "ui/src/image.h"

namespace kiv::tsf {

// The registered format whose presence keeps a paste out of the clipboard
// history.
inline constexpr std::string_view kExcludeFromHistory = "ExcludeClipboardContentFromMonitorProcessing";

// One block of a paste: its format and its bytes.
struct ClipboardBlock {
  core::ClipboardFormat format;
  std::string bytes;
  bool operator==(const ClipboardBlock&) const = default;
};

// The file list of CF_HDROP: a 20-byte DROPFILES header (wide names), the
// path in UTF-16 and two NUL characters.
std::string drop_files(const std::filesystem::path& path);

// The blocks of an art file's paste, in order: its bytes under "GIF" (and
// "image/gif") or "PNG", the file under CF_HDROP, the first frame (when
// there is one) as CF_DIBV5, one zero byte under the exclusion format.
std::vector<ClipboardBlock> image_clipboard_blocks(const std::filesystem::path& path,
                                                   std::string file_bytes,
                                                   const std::vector<ui::ImageFrame>* frames);

// The first frame as CF_DIBV5; none for a frame without pixels.
std::optional<std::string> dibv5_of_frame(const ui::ImageFrame& frame);

// Ends the composition and writes `text` in its place (nothing without a
// document), closes the panel and starts hiding the candidate window.
void insert_text(const Service& service, std::optional<std::string> text, bool synchronous);
// Ends the composition, then puts the sticker or GIF on the clipboard and
// sends Ctrl+V. A missing file, or a clipboard that cannot be opened,
// pastes nothing; an undecodable picture goes without its bitmap.
void paste_image(const Service& service, const core::ExtrasItem& item, bool synchronous);

}  // namespace kiv::tsf
