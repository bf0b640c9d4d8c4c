/*
 * Checks the JSON form of events in both directions: texts that must be read and the values they
 * give, texts that must be refused, and the exact bytes written. The last test also reads its
 * written texts back, so the two directions cannot drift apart unnoticed.
 */
#include "dictation/src/event.h"

#include <gtest/gtest.h>

#include "dictation/src/testing/fake_worker.h"

namespace kiv::dictation {
namespace {

// The rows vary what a reader must tolerate: "type" after other members, whitespace around the
// object, and a warning that is absent or null, both giving nullopt. The processing row carries a
// numeric `message`, which is accepted because that variant has no such member.
TEST(Event, ReadsEachVariant) {
  const struct {
    const char* text;
    Event expected;
  } cases[] = {
      {R"({"type":"status","message":"Loading"})", StatusEvent{"Loading"}},
      {R"({"message":"Loading","type":"status"})", StatusEvent{"Loading"}},
      {R"({"type":"recording"})", RecordingEvent{}},
      {R"({"type":"processing","message":7,"extra":[1,{}]})", ProcessingEvent{}},
      {R"({"type":"result","raw":"r","text":"t"})", ResultEvent{"r", "t", std::nullopt}},
      {R"({"raw":"r","warning":null,"text":"t","type":"result"})", ResultEvent{"r", "t", std::nullopt}},
      {R"({"type":"result","raw":"r","text":"আমি","warning":"Quiet"})", ResultEvent{"r", "আমি", "Quiet"}},
      {R"({"type":"error","message":"No microphone"})", ErrorEvent{"No microphone"}},
      {" {\"type\":\"cancelled\"} \t", CancelledEvent{}},
  };
  for (const auto& c : cases) {
    auto event = parse_event(c.text);
    // An assertion rather than an expectation, because the next line dereferences the result,
    // which holds no event after a failure.
    ASSERT_TRUE(event.ok()) << c.text << ": " << event.error().detail;
    EXPECT_EQ(*event, c.expected) << c.text;
  }
}

// The rows go from texts that are no JSON object, through a missing, unknown or non-string "type",
// to missing, null, mistyped and repeated members, and end with content after the object. A null
// is refused for the required `message`, though `warning` may be null. Two whole objects on one
// line are refused as well, so the first is not taken alone.
TEST(Event, RejectsWhatIsNoEvent) {
  const char* cases[] = {
      "",
      "plain words",
      "[\"status\",\"x\"]",
      R"({"message":"x"})",
      R"({"type":"Status","message":"x"})",
      R"({"type":"started"})",
      R"({"type":7})",
      R"({"type":"status"})",
      R"({"type":"status","message":null})",
      R"({"type":"result","raw":"r"})",
      R"({"type":"result","raw":"r","text":"t","warning":5})",
      R"({"type":"error","message":"a","message":"b"})",
      R"({"type":"recording","type":"recording"})",
      R"({"type":"recording"} x)",
      R"({"type":"recording"},)",
      R"({"type":"recording"}{"type":"recording"})",
  };
  for (const char* text : cases) EXPECT_FALSE(parse_event(text).ok()) << text;
}

// Each text serves twice, as the expected output and as input that must give the same event again.
// The two results without and with a warning show that the member is written either way.
TEST(Event, WrittenFormPutsTypeFirstAndAlwaysAWarning) {
  const struct {
    Event event;
    const char* text;
    bool final;
  } cases[] = {
      {StatusEvent{"a \"b\""}, R"({"type":"status","message":"a \"b\""})", false},
      {RecordingEvent{}, R"({"type":"recording"})", false},
      {ProcessingEvent{}, R"({"type":"processing"})", false},
      {ResultEvent{"r", "t", std::nullopt}, R"({"type":"result","raw":"r","text":"t","warning":null})",
       true},
      {ResultEvent{"r", "t", "w"}, R"({"type":"result","raw":"r","text":"t","warning":"w"})", true},
      {ErrorEvent{"e"}, R"({"type":"error","message":"e"})", true},
      {CancelledEvent{}, R"({"type":"cancelled"})", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(write_event(c.event), c.text);
    EXPECT_EQ(is_final(c.event), c.final) << c.text;
    auto back = parse_event(c.text);
    ASSERT_TRUE(back.ok()) << c.text;
    EXPECT_EQ(*back, c.event);
  }
}

}  // namespace
}  // namespace kiv::dictation
