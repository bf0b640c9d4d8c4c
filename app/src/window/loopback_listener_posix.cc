/*
 * Opens a TCP socket that only this machine can reach, lets the kernel choose its port and reads
 * that port back for the caller, who then owns the descriptor.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/src/window/loopback_listener.h"

namespace kiv::app {

core::Result<LoopbackListener> open_loopback_listener(int backlog) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return core::Error::io("Couldn't open the window's loopback port.");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port 0 asks the kernel for a free port; getsockname overwrites it with the real one, so it
  // must come after bind.
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, backlog) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener);
    return core::Error::io("Couldn't open the window's loopback port.");
  }
  return LoopbackListener{listener, ntohs(address.sin_port)};
}

void close_loopback_listener(const LoopbackListener& listener) {
  // A default listener holds -1, and closing it does nothing.
  if (listener.socket >= 0) ::close(static_cast<int>(listener.socket));
}

}  // namespace kiv::app
