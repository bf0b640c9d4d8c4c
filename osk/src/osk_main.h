// The whole life of the on-screen keyboard program, against its platform
// port: one running board per desktop, the board laid out before the window
// exists, the window sized from the board and the display scale, placed at
// its saved corner, shown, its keys optionally dumped, and the message loop
// until the window is destroyed. Reads no command line.
#pragma once

#include "osk/src/platform.h"

namespace kiv::osk {

inline constexpr int kExitOk = 0;
inline constexpr int kExitNoWindow = 101;

// Gives the exit status: 0 for a normal end and for a start that only
// shows the running board, kExitNoWindow when the window cannot be made.
int osk_main(OskPlatform& platform);

}  // namespace kiv::osk
