// The page's call socket: a WebSocket at GET /calls that carries the page's
// JSON calls and their answers, one text message each, so that a call costs
// one message each way on a connection already open rather than a request
// of its own (the browser's request path is most of a fetch's time). The
// socket is admitted by the same gate as POST /ipc (the session cookie, the
// bridge's own Host and Origin); raw-body calls keep going by POST /ipc,
// where their own checks stand.
//
//   page → bridge  {"id": N, "command": "name", "args": {...}}
//   bridge → page  {"id": N, "value": <the answer's JSON>}
//                  {"id": N, "error": "the error text"}
//
// Answers come in the order the commands answer, not the order of the
// calls; the id pairs them. Plain functions and a frame reader over bytes,
// without sockets: the bridge (bridge_shell.cc) moves the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/shell/command_call.h"
#include "core/src/base/result.h"

namespace kiv::app {

inline constexpr std::string_view kCallSocketPath = "/calls";

// The commands whose arguments are bytes: never over the socket.
inline constexpr std::string_view kRawCommands[] = {"copy_image", "save_png"};

// The handshake's Sec-WebSocket-Accept for the page's Sec-WebSocket-Key.
std::string socket_accept(std::string_view key);

// Whether a handshake's Sec-WebSocket-Key is the base64 of 16 bytes.
bool valid_socket_key(std::string_view key);

enum class SocketOpcode : uint8_t { kContinuation = 0, kText = 1, kBinary = 2, kClose = 8, kPing = 9, kPong = 10 };

// One whole frame from the bridge (never masked).
std::string socket_frame(SocketOpcode opcode, std::string_view payload);
// A close frame with its status code.
std::string close_frame(uint16_t code);

// The page's frames, read as their bytes arrive in any pieces. A message
// longer than `max_message`, an unmasked frame, a binary message or any
// other break of the protocol is a fault with the close code to send; the
// reader reads nothing after a close or a fault. One thread at a time.
class FrameReader {
 public:
  struct Event {
    enum class Kind { kText, kPing, kClose, kFault } kind;
    std::string payload;  // the text, or the ping's payload
    uint16_t code = 0;    // kFault: the close code to send
  };

  explicit FrameReader(size_t max_message) : max_message_(max_message) {}

  void feed(std::string_view bytes, std::vector<Event>& out);

 private:
  bool fault(std::vector<Event>& out, uint16_t code);

  size_t max_message_;
  std::string buffer_;   // bytes of a frame not yet whole
  std::string message_;  // a text message's fragments so far
  bool in_message_ = false;
  bool done_ = false;
};

// A call as the page sends it; an error in plain words for anything else.
struct SocketCall {
  uint64_t id = 0;
  std::string command;
  core::json::Value args;
};
core::Result<SocketCall> parse_socket_call(std::string_view text);

// The error text of a call to a command that does not exist.
std::string unknown_command(std::string_view name);

// The message answering call `id`: `answer` none when no command has that
// name.
std::string socket_answer(uint64_t id, std::string_view command, const std::optional<Answer>& answer);

}  // namespace kiv::app
