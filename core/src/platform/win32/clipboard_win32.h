// The Windows clipboard behind the clipboard seam (core/src/platform/
// clipboard.h). Declared apart, as only the Windows build has it.
#pragma once

#include <memory>

#include "core/src/platform/clipboard.h"

namespace kiv::core {

// A handle on the system clipboard whose open() makes `retries.attempts`
// tries (1: no retry). Used by one thread at a time; the clipboard belongs
// to that thread between open() and close().
std::unique_ptr<Clipboard> windows_clipboard(OpenRetries retries);

}  // namespace kiv::core
