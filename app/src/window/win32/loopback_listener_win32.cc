// Winsock's listener. The server library starts Winsock for its own
// sockets when it is loaded; this socket is made before the server starts,
// so Winsock is started here too (the starts are counted, so both hold).
#include "sdk/win32/windows_prelude.h"
#include <winsock2.h>

#include <mutex>

#include "app/src/window/loopback_listener.h"

namespace kiv::app {

namespace {

bool winsock_started() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] {
    WSADATA data;
    started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  return started;
}

}  // namespace

core::Result<LoopbackListener> open_loopback_listener(int backlog) {
  if (!winsock_started()) return core::Error::io("Couldn't start Windows sockets for the window's loopback port.");
  // WSA_FLAG_NO_HANDLE_INHERIT: the browser and the helpers this program
  // starts get no share of the port.
  const SOCKET listener = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (listener == INVALID_SOCKET) return core::Error::io("Couldn't open the window's loopback port.");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  // Nobody else may bind the same port while the bridge holds it.
  BOOL exclusive = TRUE;
  if (setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
                 sizeof exclusive) != 0 ||
      bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, backlog) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    closesocket(listener);
    return core::Error::io("Couldn't open the window's loopback port.");
  }
  return LoopbackListener{static_cast<std::intptr_t>(listener), ntohs(address.sin_port)};
}

void close_loopback_listener(const LoopbackListener& listener) {
  if (listener.socket != -1) closesocket(static_cast<SOCKET>(listener.socket));
}

}  // namespace kiv::app
