// The clipboard history of the Linux hosts: clipboard-history.json in the
// user folder, newest item first, which kiv-sim's application fills as it
// copies (Ctrl+C on a selection) and the library's reader walks like the
// system's history:
//   {"enabled": true, "items": [{"text": "..."}, {"image": "photo.png"}]}
// "enabled": false is the history turned off; a missing file is an empty
// history. Writers replace the file through a temporary sibling; one that
// does not read is set aside before it is replaced.
//
// Any thread; each call reads or writes the file once.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "candidate/src/clipboard_history.h"
#include "core/src/base/result.h"

namespace kiv::candidate {

inline constexpr std::string_view kClipboardHistoryFile = "clipboard-history.json";
// The items the file keeps, as the system's history does.
inline constexpr size_t kClipboardHistoryItems = 25;

// A source over the file in `folder`, read whole when it opens.
std::unique_ptr<ClipboardHistorySource> file_clipboard_history(std::filesystem::path folder);

// Puts `text` first in the file (an equal older item goes).
core::Status add_clipboard_history_text(const std::filesystem::path& folder, std::string_view text);
// Turns the history on or off, keeping its items.
core::Status set_clipboard_history_enabled(const std::filesystem::path& folder, bool enabled);

}  // namespace kiv::candidate
