#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "app/src/window/bridge_socket.h"

namespace kiv::app {

// A socket already shut, or one the peer has reset, answers an error: the
// connection is on its way out either way.
void cut_connection(MHD_socket socket) { (void)::shutdown(socket, SHUT_RDWR); }

bool bytes_waiting(MHD_socket socket) {
  char byte = 0;
  return ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

bool make_call_socket(MHD_socket socket) {
  const int flags = ::fcntl(socket, F_GETFL);
  const int on = 1;
  return flags >= 0 && ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0 &&
         ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0;
}

namespace {

// Nothing now, or gone for good.
long nothing_or_gone() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1; }

}  // namespace

long send_some(MHD_socket socket, std::string_view bytes) {
  const ssize_t n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  return n >= 0 ? static_cast<long>(n) : nothing_or_gone();
}

long receive_some(MHD_socket socket, char* buffer, size_t size) {
  const ssize_t n = ::recv(socket, buffer, size, MSG_DONTWAIT);
  if (n == 0) return -1;
  return n > 0 ? static_cast<long>(n) : nothing_or_gone();
}

void wait_socket(MHD_socket socket, bool writing, std::chrono::milliseconds limit) {
  pollfd fd{socket, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0};
  (void)::poll(&fd, 1, static_cast<int>(limit.count()));
}

}  // namespace kiv::app
