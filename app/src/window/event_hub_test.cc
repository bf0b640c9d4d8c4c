/*
 * Drives the hub from a single thread: with a limit of zero, next() reports what is there without
 * waiting. Events are emitted first and read afterwards, so the order and joining of the queued
 * texts can be compared exactly.
 */
#include "app/src/window/event_hub.h"

#include <gtest/gtest.h>

namespace kiv::app {
namespace {

using Next = EventHub::Stream::Next;
using std::chrono::milliseconds;

TEST(EventHubTest, EveryOpenStreamGetsEachEventInOrder) {
  EventHub hub;
  hub.emit("navigate", "{}");  // nobody listens: dropped
  auto first = hub.open();
  auto second = hub.open();
  hub.emit("account", R"({"profile":null,"error":"x"})");
  hub.emit("update", "null");
  std::string text;
  ASSERT_EQ(first->next(milliseconds(0), text), Next::kText);
  EXPECT_EQ(text, "event: account\ndata: {\"profile\":null,\"error\":\"x\"}\n\nevent: update\ndata: null\n\n");
  ASSERT_EQ(second->next(milliseconds(0), text), Next::kText);
  // The first read emptied the queue, and the stream is still open, so idle rather than closed.
  EXPECT_EQ(first->next(milliseconds(0), text), Next::kIdle);
  hub.release(second);
  EXPECT_EQ(hub.open_streams(), 1u);
  hub.close();
  EXPECT_EQ(first->next(milliseconds(0), text), Next::kClosed);
  EXPECT_EQ(hub.open()->next(milliseconds(0), text), Next::kClosed);
}

TEST(EventHubTest, PayloadLinesBecomeDataLines) {
  EXPECT_EQ(format_server_event("e", "a\nb"), "event: e\ndata: a\ndata: b\n\n");
}

TEST(EventHubTest, AStreamTooFarBehindIsClosed) {
  EventHub hub;
  auto stream = hub.open();
  // The "<=" makes 1001 emits: 1000 fill the queue and the last one closes the stream.
  for (size_t i = 0; i <= EventHub::kMaxQueued; ++i) hub.emit("update", "null");
  std::string text;
  EXPECT_EQ(stream->next(milliseconds(0), text), Next::kText);
  EXPECT_EQ(stream->next(milliseconds(0), text), Next::kClosed);
}

}  // namespace
}  // namespace kiv::app
