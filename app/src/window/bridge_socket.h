// The bridge's reach into its connections' sockets from outside the
// threads that serve them. cut_connection ends one: both directions of its
// socket are shut, that thread's wait wakes, and the server closes the
// connection as one its peer has left. The socket itself stays open until
// the server closes it, so its number cannot have gone to another
// connection under a cut that comes late. One form per platform
// (bridge_socket_posix.cc, win32/bridge_socket_win32.cc).
#pragma once

#include <microhttpd.h>

#include <chrono>
#include <cstddef>
#include <string_view>

namespace kiv::app {

void cut_connection(MHD_socket socket);

// Whether bytes have arrived on a connection that its thread has not yet
// read; never waits. A socket the peer has closed has none.
bool bytes_waiting(MHD_socket socket);

// The call socket's own reads and writes, once the server has handed its
// connection over: any thread may send (under the socket's lock), its
// connection's thread reads and waits. make_call_socket makes the socket
// non-blocking and its answers go out as they are written, never held to
// be joined with a later one (false when it cannot be).
bool make_call_socket(MHD_socket socket);
// The bytes taken at once (0 when none fit now), or -1 when the connection
// has gone.
long send_some(MHD_socket socket, std::string_view bytes);
// The bytes read into `buffer` (0 when none have come), or -1 once the peer
// has closed or the connection has gone.
long receive_some(MHD_socket socket, char* buffer, size_t size);
// Waits up to `limit` for bytes to read or the connection's end, and for
// room to write as well when `writing`.
void wait_socket(MHD_socket socket, bool writing, std::chrono::milliseconds limit);

}  // namespace kiv::app
