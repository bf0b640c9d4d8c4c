// Ends one of the bridge's connections from outside the thread that serves
// it: both directions of its socket are shut, that thread's wait wakes, and
// the server closes the connection as one its peer has left. The socket
// itself stays open until the server closes it, so its number cannot have
// gone to another connection under a cut that comes late. One form per
// platform (bridge_socket_posix.cc, win32/bridge_socket_win32.cc).
#pragma once

#include <microhttpd.h>

namespace kiv::app {

void cut_connection(MHD_socket socket);

}  // namespace kiv::app
