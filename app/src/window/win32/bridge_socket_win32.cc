#include "sdk/win32/windows_prelude.h"
#include <winsock2.h>

#include "app/src/window/bridge_socket.h"

namespace kiv::app {

// As on POSIX: a socket already shut, or one the peer has reset, answers an
// error, and the connection is on its way out either way.
void cut_connection(MHD_socket socket) { (void)::shutdown(socket, SD_BOTH); }

bool bytes_waiting(MHD_socket socket) {
  u_long count = 0;
  return ::ioctlsocket(socket, FIONREAD, &count) == 0 && count > 0;
}

}  // namespace kiv::app
