#include <sys/socket.h>

#include "app/src/window/bridge_socket.h"

namespace kiv::app {

// A socket already shut, or one the peer has reset, answers an error: the
// connection is on its way out either way.
void cut_connection(MHD_socket socket) { (void)::shutdown(socket, SHUT_RDWR); }

}  // namespace kiv::app
