// The bridge's reach into its connections' sockets from outside the
// threads that serve them. cut_connection ends one: both directions of its
// socket are shut, that thread's wait wakes, and the server closes the
// connection as one its peer has left. The socket itself stays open until
// the server closes it, so its number cannot have gone to another
// connection under a cut that comes late. One form per platform
// (bridge_socket_posix.cc, win32/bridge_socket_win32.cc).
#pragma once

#include <microhttpd.h>

namespace kiv::app {

void cut_connection(MHD_socket socket);

// Whether bytes have arrived on a connection that its thread has not yet
// read; never waits. A socket the peer has closed has none.
bool bytes_waiting(MHD_socket socket);

}  // namespace kiv::app
