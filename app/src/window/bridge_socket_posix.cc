#include <sys/socket.h>

#include "app/src/window/bridge_socket.h"

namespace kiv::app {

// A socket already shut, or one the peer has reset, answers an error: the
// connection is on its way out either way.
void cut_connection(MHD_socket socket) { (void)::shutdown(socket, SHUT_RDWR); }

bool bytes_waiting(MHD_socket socket) {
  char byte = 0;
  return ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

}  // namespace kiv::app
