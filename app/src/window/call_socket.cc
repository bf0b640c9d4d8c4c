/*
 * Implements the server's side of the WebSocket protocol on plain bytes, and the JSON calls
 * carried over it. The handshake helpers check and answer the page's key; after that FrameReader
 * turns incoming bytes into events, a text event goes through parse_socket_call, and
 * socket_answer's text goes back in a socket_frame. A reader keeps partial frames and partial
 * messages between feeds, so each connection needs its own. After a close or a fault it ignores
 * further bytes.
 */
#include "app/src/window/call_socket.h"

#include "app/src/online/digest.h"
#include "core/src/base/base64.h"

namespace kiv::app {

namespace {

// The protocol's own constant, appended to the page's key.
constexpr std::string_view kAcceptSuffix = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// Close codes.
constexpr uint16_t kProtocolError = 1002;
constexpr uint16_t kUnacceptable = 1003;
constexpr uint16_t kTooLarge = 1009;

}  // namespace

// The base64 is taken over the 20 raw digest bytes, not their hex form, and the key is used as the
// text the page sent, not decoded.
std::string socket_accept(std::string_view key) {
  std::string text(key);
  text += kAcceptSuffix;
  const std::array<uint8_t, 20> digest = sha1(text);
  return core::base64_encode(digest, core::Base64::kStandard);
}

bool valid_socket_key(std::string_view key) {
  const std::optional<std::string> bytes = core::base64_decode(key);
  return bytes && bytes->size() == 16;
}

std::string socket_frame(SocketOpcode opcode, std::string_view payload) {
  std::string frame;
  // Ten bytes is the longest head: two fixed bytes and an eight-byte length.
  frame.reserve(payload.size() + 10);
  // The high bit marks the frame as the last of its message, so the bridge never sends fragments;
  // a text frame starts with 0x81.
  frame.push_back(static_cast<char>(0x80 | static_cast<uint8_t>(opcode)));
  const uint64_t n = payload.size();
  // The shortest form that fits is used, with lengths in network byte order. A payload of 300
  // bytes (0x012C) gives 126, 0x01, 0x2C; one of 65536 gives 127 and eight bytes.
  if (n < 126) {
    frame.push_back(static_cast<char>(n));
  } else if (n <= 0xFFFF) {
    frame.push_back(static_cast<char>(126));
    frame.push_back(static_cast<char>(n >> 8));
    frame.push_back(static_cast<char>(n & 0xFF));
  } else {
    frame.push_back(static_cast<char>(127));
    for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((n >> shift) & 0xFF));
  }
  frame.append(payload);
  return frame;
}

std::string close_frame(uint16_t code) {
  const char payload[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return socket_frame(SocketOpcode::kClose, std::string_view(payload, 2));
}

// Drops what is held and stops the reader for good, leaving the caller one event with the code to
// send.
bool FrameReader::fault(std::vector<Event>& out, uint16_t code) {
  done_ = true;
  buffer_.clear();
  message_.clear();
  out.push_back(Event{Event::Kind::kFault, {}, code});
  return false;
}

// Takes as many whole frames as the buffer holds, with `at` marking the end of the last one taken.
// A `break` in the loop means the next frame is incomplete: its bytes stay buffered and its head
// is read afresh on the next feed.
void FrameReader::feed(std::string_view bytes, std::vector<Event>& out) {
  if (done_) return;
  buffer_.append(bytes);
  size_t at = 0;
  for (;;) {
    const std::string_view rest = std::string_view(buffer_).substr(at);
    if (rest.size() < 2) break;
    const auto b0 = static_cast<uint8_t>(rest[0]), b1 = static_cast<uint8_t>(rest[1]);
    const bool fin = (b0 & 0x80) != 0;
    const auto opcode = static_cast<SocketOpcode>(b0 & 0x0F);
    const bool control = (b0 & 0x08) != 0;
    // No extension is supported, so the three reserved bits have to be zero, and a page has to
    // mask its frames.
    if ((b0 & 0x70) != 0 || (b1 & 0x80) == 0) return (void)fault(out, kProtocolError);
    size_t head = 2;
    uint64_t length = b1 & 0x7F;
    // 126 and 127 are not lengths but say that two or eight length bytes follow.
    if (length >= 126) {
      const size_t extra = length == 126 ? 2 : 8;
      if (rest.size() < head + extra) break;
      length = 0;
      for (size_t i = 0; i < extra; ++i) length = (length << 8) | static_cast<uint8_t>(rest[head + i]);
      head += extra;
    }
    // Control frames can't be split and carry at most 125 bytes, which also bounds them, as the
    // message limit below leaves them out.
    if (control && (!fin || length > 125)) return (void)fault(out, kProtocolError);
    switch (opcode) {
      case SocketOpcode::kText:
        if (in_message_) return (void)fault(out, kProtocolError);
        break;
      case SocketOpcode::kContinuation:
        if (!in_message_) return (void)fault(out, kProtocolError);
        break;
      case SocketOpcode::kBinary: return (void)fault(out, kUnacceptable);
      case SocketOpcode::kClose:
      case SocketOpcode::kPing:
      case SocketOpcode::kPong: break;
      default: return (void)fault(out, kProtocolError);
    }
    // Judged before the payload is held: a frame announcing more than a
    // message may carry ends the socket at once.
    if (!control && length > max_message_ - message_.size()) return (void)fault(out, kTooLarge);
    if (rest.size() < head + 4 + length) break;
    const std::string_view mask = rest.substr(head, 4);
    std::string payload(rest.substr(head + 4, length));
    // Masking is an XOR with four repeating bytes, so applying it again restores the payload.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(payload[i] ^ mask[i % 4]);
    at += head + 4 + length;
    if (opcode == SocketOpcode::kClose) {
      done_ = true;
      out.push_back(Event{Event::Kind::kClose, std::move(payload), 0});
      // Bytes that came after the close frame are dropped unread.
      buffer_.clear();
      return;
    }
    if (opcode == SocketOpcode::kPing) {
      out.push_back(Event{Event::Kind::kPing, std::move(payload), 0});
    } else if (opcode != SocketOpcode::kPong) {
      // Control frames never reach this branch, so a ping between two fragments leaves the message
      // so far untouched.
      message_ += payload;
      in_message_ = !fin;
      if (fin) out.push_back(Event{Event::Kind::kText, std::exchange(message_, {}), 0});
    }
  }
  // Erased once after the loop, since `rest` and `mask` are views into the buffer and `at` counts
  // from its start.
  buffer_.erase(0, at);
}

std::string unknown_command(std::string_view name) { return "command `" + std::string(name) + "` not found"; }

core::Result<SocketCall> parse_socket_call(std::string_view text) {
  core::Result<core::json::Value> parsed = core::json::parse(text);
  if (!parsed || !parsed->is_object()) return core::Error::invalid("A call is a JSON object.");
  const core::json::Value* id = parsed->find("id");
  const core::json::Value* command = parsed->find("command");
  // The id has to fit the unsigned number that is echoed in the answer, so -1 and 1.5 are both
  // refused.
  if (id == nullptr || id->type != core::json::Type::Integer || id->negative) {
    return core::Error::invalid("A call needs its number in `id`.");
  }
  if (command == nullptr || !command->is_string()) return core::Error::invalid("A call needs its `command`.");
  SocketCall call{id->magnitude, command->string, no_arguments()};
  // Taken as it is, whatever its JSON type; without `args` the call keeps an empty object.
  if (const core::json::Value* args = parsed->find("args")) call.args = *args;
  return call;
}

std::string socket_answer(uint64_t id, std::string_view command, const std::optional<Answer>& answer) {
  std::string out = "{\"id\":" + std::to_string(id);
  if (answer && answer->ok) {
    out += ",\"value\":";
    // The value is already JSON and goes in unescaped. An empty one becomes null, since
    // `"value":}` would not parse.
    out += answer->value.empty() ? "null" : answer->value;
  } else {
    out += ",\"error\":\"";
    if (answer) {
      // Error text is plain, so quotes and control characters have to be escaped here.
      core::json::append_escaped(out, answer->value);
    } else {
      core::json::append_escaped(out, unknown_command(command));
    }
    out += "\"";
  }
  out += "}";
  return out;
}

}  // namespace kiv::app
