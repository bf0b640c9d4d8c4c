// The system's clipboard history on Windows, read through the Windows
// Runtime (Windows.ApplicationModel.DataTransfer.Clipboard), whose
// interfaces the mingw-w64 headers lack and are declared by hand in the
// source. Made and used on one reader thread: it sets that thread up for
// the Windows Runtime (multithreaded) and undoes that when it goes.
#pragma once

#include <memory>

#include "candidate/src/clipboard_history.h"

namespace kiv::candidate {

std::unique_ptr<ClipboardHistorySource> winrt_clipboard_history();

}  // namespace kiv::candidate
