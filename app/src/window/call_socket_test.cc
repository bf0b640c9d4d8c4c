/*
 * Checks the call socket's handshake, frames and JSON calls without opening a socket. Page frames
 * are built by a masking helper and fed to a FrameReader, whose events are compared in order. The
 * faults are checked by close code, and the call tests compare whole answer strings, so a change
 * in spacing or key order fails them too.
 */
#include "app/src/window/call_socket.h"

#include <gtest/gtest.h>

#include "app/src/window/masked_frame_testing.h"

namespace kiv::app {
namespace {

using Kind = FrameReader::Event::Kind;

// `first` is the frame's whole first byte, end bit and opcode together: 0x81 is a complete text,
// 0x01 a text with more to come, 0x80 its last fragment.
std::string client_frame(uint8_t first, std::string_view payload, bool masked = true) {
  return testing::masked_frame(first, payload, masked);
}

TEST(CallSocketTest, AcceptOfTheProtocolsOwnExample) {
  EXPECT_EQ(socket_accept("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
  EXPECT_TRUE(valid_socket_key("dGhlIHNhbXBsZSBub25jZQ=="));
  EXPECT_FALSE(valid_socket_key("dGhlIHNhbXBsZQ=="));  // 11 bytes
  EXPECT_FALSE(valid_socket_key("not base64 at all!!!!!=="));
}

TEST(CallSocketTest, ServerFramesCarryEachLengthForm) {
  // The sizes lie on both sides of each change of form: 125 is the last with a two-byte head, 126
  // and 65535 take four bytes, 65536 takes ten.
  for (const size_t n : {0u, 125u, 126u, 65535u, 65536u}) {
    const std::string frame = socket_frame(SocketOpcode::kText, std::string(n, 'x'));
    const size_t head = n < 126 ? 2 : n <= 65535 ? 4 : 10;
    ASSERT_EQ(frame.size(), head + n) << n;
    EXPECT_EQ(static_cast<uint8_t>(frame[0]), 0x81) << n;
    EXPECT_EQ(static_cast<uint8_t>(frame[1]) & 0x80, 0) << "never masked";
  }
  // 0x88 is the end bit with the close opcode, 2 the payload's length, and 0x03F1 is 1009.
  EXPECT_EQ(close_frame(1009), std::string("\x88\x02\x03\xF1", 4));
}

TEST(CallSocketTest, MessagesComeWholeFromAnyPieces) {
  const std::string big(70000, 'b');
  // Seven frames give five events: the two fragments join into one text, and the pong gives none.
  const std::string bytes = client_frame(0x81, "{\"id\":1}") + client_frame(0x89, "hi") +
                            client_frame(0x01, "frag") + client_frame(0x8A, "") + client_frame(0x80, "ment") +
                            client_frame(0x81, big) + client_frame(0x88, "\x03\xE8");
  // Single bytes split each head and mask, sevens cut frames at shifting places, and the last size
  // delivers all the frames in one feed.
  for (const size_t piece : {size_t{1}, size_t{7}, bytes.size()}) {
    FrameReader reader(1 << 20);
    std::vector<FrameReader::Event> events;
    for (size_t at = 0; at < bytes.size(); at += piece) reader.feed(std::string_view(bytes).substr(at, piece), events);
    ASSERT_EQ(events.size(), 5u) << piece;
    EXPECT_EQ(events[0].kind, Kind::kText);
    EXPECT_EQ(events[0].payload, "{\"id\":1}");
    EXPECT_EQ(events[1].kind, Kind::kPing);
    EXPECT_EQ(events[1].payload, "hi");
    EXPECT_EQ(events[2].payload, "fragment") << "the pong between the fragments is passed over";
    EXPECT_EQ(events[3].payload, big);
    EXPECT_EQ(events[4].kind, Kind::kClose);
  }
}

TEST(CallSocketTest, BreaksOfTheProtocolEndTheSocketWithTheirCode) {
  struct Case {
    const char* what;
    std::string bytes;
    uint16_t code;
  };
  // Most cases differ from a valid frame in one respect: 0xC1 is 0x81 with a reserved bit set, and
  // 0x09 is a ping without its end bit. In the last case each fragment fits the limit of 100, but
  // after the first 60 bytes only 40 are left.
  const Case cases[] = {
      {"an unmasked frame", client_frame(0x81, "x", false), 1002},
      {"a reserved bit", client_frame(0xC1, "x"), 1002},
      {"an unknown opcode", client_frame(0x83, "x"), 1002},
      {"a binary message", client_frame(0x82, "x"), 1003},
      {"a continuation of nothing", client_frame(0x80, "x"), 1002},
      {"a text inside a message", client_frame(0x01, "x") + client_frame(0x81, "y"), 1002},
      {"a fragmented ping", client_frame(0x09, "x"), 1002},
      {"a ping over 125 bytes", client_frame(0x89, std::string(126, 'p')), 1002},
      {"a message over the limit", client_frame(0x81, std::string(101, 'x')), 1009},
      {"fragments over the limit", client_frame(0x01, std::string(60, 'x')) + client_frame(0x80, std::string(60, 'x')), 1009},
  };
  for (const Case& c : cases) {
    FrameReader reader(100);
    std::vector<FrameReader::Event> events;
    reader.feed(c.bytes, events);
    ASSERT_FALSE(events.empty()) << c.what;
    EXPECT_EQ(events.back().kind, Kind::kFault) << c.what;
    EXPECT_EQ(events.back().code, c.code) << c.what;
    // A reader still at work would append a text event, and the last event would no longer be the
    // fault.
    reader.feed(client_frame(0x81, "later"), events);
    EXPECT_EQ(events.back().kind, Kind::kFault) << c.what << ": nothing is read after a fault";
  }
  // A huge length is judged from the head alone, before its bytes come.
  FrameReader reader(100);
  std::vector<FrameReader::Event> events;
  // 0xFF is the mask bit with length form 127, and the eight bytes after it announce 4294967296
  // bytes. The fault has to come although neither mask nor payload has arrived. The explicit size
  // of 10 keeps the zero bytes in the string.
  reader.feed(std::string("\x81\xFF\x00\x00\x00\x01\x00\x00\x00\x00", 10), events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, 1009);
}

TEST(CallSocketTest, CallsAndTheirAnswers) {
  core::Result<SocketCall> call = parse_socket_call(R"({"id":7,"command":"phonetic","args":{"text":"ami"}})");
  ASSERT_TRUE(call.ok());
  EXPECT_EQ(call->id, 7u);
  EXPECT_EQ(call->command, "phonetic");
  ASSERT_NE(call->args.find("text"), nullptr);
  EXPECT_TRUE(parse_socket_call(R"({"id":1,"command":"about"})")->args.is_object()) << "no args are an empty object";
  // In order: no text, not an object, no id, a negative id, a fractional id, a command that isn't
  // a string, and JSON cut short.
  for (const char* bad : {"", "[]", R"({"command":"about"})", R"({"id":-1,"command":"about"})",
                          R"({"id":1.5,"command":"about"})", R"({"id":1,"command":3})", "{\"id\":1,"}) {
    EXPECT_FALSE(parse_socket_call(bad).ok()) << bad;
  }
  EXPECT_EQ(socket_answer(3, "about", Answer::success(R"({"version":"1"})")), R"({"id":3,"value":{"version":"1"}})");
  // A command that succeeds with nothing to say still answers with a value, null.
  EXPECT_EQ(socket_answer(3, "sign_out", Answer::success("")), R"({"id":3,"value":null})");
  EXPECT_EQ(socket_answer(4, "about", Answer::failure("Kiv can't say \"why\".")), R"({"id":4,"error":"Kiv can't say \"why\"."})");
  // No answer at all means an unknown command, and the error names it.
  EXPECT_EQ(socket_answer(5, "nope", std::nullopt), R"({"id":5,"error":"command `nope` not found"})");
}

}  // namespace
}  // namespace kiv::app
