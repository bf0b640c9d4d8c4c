// The bridge's listening socket: TCP on 127.0.0.1 at a port the system
// picks, bound before the server takes it over, so that the port is known
// (and the gate built for it) before anything can connect. POSIX sockets
// in loopback_listener_posix.cc, Winsock in win32/loopback_listener_win32.cc
// (which starts Winsock first). Any thread.
#pragma once

#include <cstdint>

#include "core/src/base/result.h"

namespace kiv::app {

struct LoopbackListener {
  // The socket as the platform numbers it (a descriptor, or a SOCKET).
  std::intptr_t socket = -1;
  uint16_t port = 0;
};

// Bound, listening with room for `backlog` connections, and not inherited
// by programs this process starts.
core::Result<LoopbackListener> open_loopback_listener(int backlog);

// For a listener the server never took over.
void close_loopback_listener(const LoopbackListener& listener);

}  // namespace kiv::app
