// Test support: a frame as the page's browser sends it on the call socket,
// masked, with the length in the form its size needs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/src/window/call_socket.h"

namespace kiv::app::testing {

// `first` is the frame's first byte (FIN, reserved bits and opcode).
inline std::string masked_frame(uint8_t first, std::string_view payload, bool masked = true) {
  std::string frame = socket_frame(SocketOpcode::kText, payload);
  frame[0] = static_cast<char>(first);
  if (!masked) return frame;
  const size_t head = frame.size() - payload.size();
  frame[1] = static_cast<char>(frame[1] | 0x80);
  const char mask[4] = {'\x12', '\x34', '\x56', '\x78'};
  std::string out = frame.substr(0, head) + std::string(mask, 4);
  for (size_t i = 0; i < payload.size(); ++i) out.push_back(static_cast<char>(payload[i] ^ mask[i % 4]));
  return out;
}

}  // namespace kiv::app::testing
