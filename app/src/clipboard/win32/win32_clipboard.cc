// The companion's clipboard on Windows: core's system clipboard, retried
// for a while when another program holds it.
#include "app/src/clipboard/clipboard.h"
#include "core/src/platform/win32/clipboard_win32.h"

namespace kiv::app {

std::shared_ptr<core::Clipboard> system_clipboard() { return core::windows_clipboard(core::OpenRetries{}); }

}  // namespace kiv::app
