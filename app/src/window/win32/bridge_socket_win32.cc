/*
 * Gives the bridge its non-blocking socket calls on Winsock. Sending and receiving share one
 * convention: a positive count is bytes moved, 0 means try again later, and -1 means the
 * connection is gone.
 */
#include "sdk/win32/windows_prelude.h"
#include <winsock2.h>

#include <algorithm>

#include "app/src/window/bridge_socket.h"

namespace kiv::app {

// As on POSIX: a socket already shut, or one the peer has reset, answers an
// error, and the connection is on its way out either way.
void cut_connection(MHD_socket socket) { (void)::shutdown(socket, SD_BOTH); }

bool bytes_waiting(MHD_socket socket) {
  u_long count = 0;
  return ::ioctlsocket(socket, FIONREAD, &count) == 0 && count > 0;
}

bool make_call_socket(MHD_socket socket) {
  u_long on = 1;
  const BOOL no_delay = TRUE;
  return ::ioctlsocket(socket, FIONBIO, &on) == 0 &&
         ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&no_delay), sizeof no_delay) == 0;
}

namespace {

// Must run straight after the failed call, before another Winsock call can replace the thread's
// last error.
long nothing_or_gone() { return ::WSAGetLastError() == WSAEWOULDBLOCK || ::WSAGetLastError() == WSAEINTR ? 0 : -1; }

}  // namespace

long send_some(MHD_socket socket, std::string_view bytes) {
  // Winsock takes the length as an int, so one call is capped at 2^30 bytes; the caller sends the
  // rest.
  const int n = ::send(socket, bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), 1 << 30)), 0);
  return n != SOCKET_ERROR ? static_cast<long>(n) : nothing_or_gone();
}

long receive_some(MHD_socket socket, char* buffer, size_t size) {
  const int n = ::recv(socket, buffer, static_cast<int>(std::min<size_t>(size, 1 << 30)), 0);
  // recv gives 0 when the peer has closed, which must not be mistaken for "nothing yet".
  if (n == 0) return -1;
  return n != SOCKET_ERROR ? static_cast<long>(n) : nothing_or_gone();
}

void wait_socket(MHD_socket socket, bool writing, std::chrono::milliseconds limit) {
  WSAPOLLFD fd{socket, static_cast<SHORT>(POLLRDNORM | (writing ? POLLWRNORM : 0)), 0};
  (void)::WSAPoll(&fd, 1, static_cast<INT>(limit.count()));
}

}  // namespace kiv::app
