/*
 * Feeds batches of worker events to apply_events and checks the shown state and the returned step
 * after each one. DictationState carries over between batches, while an EventStep describes one
 * batch alone. The last test runs the whole cycle of polling, applying, stopping and releasing,
 * with a shared log that is still readable once the worker is gone.
 */
#include "dictation/src/dictation_state.h"

#include <gtest/gtest.h>

#include "dictation/src/testing/fake_worker.h"
#include "dictation/src/testing/scripted_worker.h"

#include <vector>

namespace kiv::dictation {
namespace {

using testing::ScriptedWorker;
using testing::ScriptedWorkerLog;

// An empty batch must leave `any` false and the status untouched, since `any` decides whether to
// redraw. The later statuses are spelled out, so changed wording in the header's constants fails
// here.
TEST(DictationState, EventsDriveTheShownState) {
  DictationState state{std::string(kOpeningMicrophone), "", "", false};
  EXPECT_FALSE(apply_events(state, {}).any);
  EXPECT_EQ(state.status, kOpeningMicrophone);

  const std::vector<Event> opening = {StatusEvent{"Loading model"}, RecordingEvent{}};
  EventStep step = apply_events(state, opening);
  EXPECT_TRUE(step.any);
  EXPECT_FALSE(step.final);
  EXPECT_TRUE(state.recording);
  EXPECT_EQ(state.status, "Listening… click mic to stop · Esc cancels");

  const std::vector<Event> processing = {ProcessingEvent{}};
  step = apply_events(state, processing);
  EXPECT_FALSE(state.recording);
  EXPECT_EQ(state.status, "Transcribing locally…");

  // The raw transcript comes first and the text to insert second, so `ami` lands in `original`.
  // With no warning, the status becomes the ready line.
  const std::vector<Event> result = {ResultEvent{"ami", "আমি", std::nullopt}};
  step = apply_events(state, result);
  EXPECT_TRUE(step.final);
  EXPECT_TRUE(step.result);
  EXPECT_EQ(state.text, "আমি");
  EXPECT_EQ(state.original, "ami");
  EXPECT_EQ(state.status, "Ready · click text to insert");
}

TEST(DictationState, OnlyTextAndLineBreaksGoIntoADocument) {
  // The control row passes its length, 11, because its NUL would otherwise end the string early.
  // Of the terminal sequence only the escape byte goes; the printable `[2J` stays. The last row
  // splits its literal so that `b` is not read as another hex digit after `\xff`.
  const struct {
    std::string_view sent;
    std::string_view kept;
  } cases[] = {
      {"\u0986\u09ae\u09bf\n\u09ad\u09be\u09b2\u09cb\r\n", "\u0986\u09ae\u09bf\n\u09ad\u09be\u09b2\u09cb\r\n"},
      {std::string_view("a\0b\x1b[2Jc\td\x7f", 11), "ab[2Jcd"},
      {"x\u0080\u0085\u009b\u009fy", "xy"},                          // C1, NEL and CSI included
      {"\u202a\u202b\u202c\u202d\u202eabc\u2066\u2067\u2068\u2069", "abc"},  // embeddings, overrides, isolates
      {"\u0995\u09cd\u200d\u09b7 \u200c \u200e\u200f\u061c", "\u0995\u09cd\u200d\u09b7 \u200c \u200e\u200f\u061c"},  // joiners, marks
      {"a\xff" "b", "a\ufffd" "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(insertable_text(c.sent), c.kept) << c.sent;

  DictationState state;
  const std::vector<Event> result = {ResultEvent{"ami\u202e\x01", "\u0986\u09ae\u09bf\x1b\u2066", std::nullopt}};
  apply_events(state, result);
  EXPECT_EQ(state.text, "\u0986\u09ae\u09bf");
  EXPECT_EQ(state.original, "ami");
}

TEST(DictationState, FinalEvents) {
  const struct {
    Event event;
    const char* status;
    bool result;
  } cases[] = {
      {ResultEvent{"r", "t", "Too quiet"}, "Too quiet", true},
      {ErrorEvent{"Dictation worker stopped unexpectedly"}, "Dictation worker stopped unexpectedly",
       false},
      {CancelledEvent{}, "Cancelled", false},
  };
  for (const auto& c : cases) {
    // Recording starts out true, so a final event that left the flag alone would fail the check
    // below.
    DictationState state{"", "", "", true};
    const std::vector<Event> events = {c.event};
    const EventStep step = apply_events(state, events);
    EXPECT_TRUE(step.final) << c.status;
    EXPECT_EQ(step.result, c.result) << c.status;
    EXPECT_EQ(state.status, c.status);
    EXPECT_FALSE(state.recording) << "a final event ends the recording";
  }
}

TEST(DictationState, EventsAfterAFinalOneInTheSameBatchCount) {
  DictationState state;
  // The last event decides the status and the result's text survives both later events, but a
  // RecordingEvent after the final one does not leave recording on.
  const std::vector<Event> events = {ResultEvent{"r", "t", std::nullopt}, StatusEvent{"Saved"},
                                     RecordingEvent{}};
  const EventStep step = apply_events(state, events);
  EXPECT_TRUE(step.final);
  EXPECT_EQ(state.status, kListening);
  EXPECT_EQ(state.text, "t");
  EXPECT_FALSE(state.recording);
}

// The text service's loop over a scripted worker: poll on each tick, apply,
// release after the tick that brought a final event.
TEST(DictationState, AScriptedWorkerDrivesTheStepsUntilItIsReleased) {
  auto log = std::make_shared<ScriptedWorkerLog>();
  std::unique_ptr<DictationWorker> worker = std::make_unique<ScriptedWorker>(
      std::vector<std::vector<Event>>{{}, {RecordingEvent{}}, {ProcessingEvent{}, CancelledEvent{}}},
      log);
  DictationState state{std::string(kOpeningMicrophone), "", "", false};
  std::vector<std::string> shown;
  // The first tick is empty and shows nothing. The second shows Listening and sends the one stop.
  // The third brings two events but is shown once, as Cancelled, with recording off again. The
  // reset must follow send_stop, which still needs the worker, and it ends the loop after three
  // polls.
  while (worker) {
    const std::vector<Event> events = worker->poll_events();
    const EventStep step = apply_events(state, events);
    if (step.any) shown.push_back(state.status);
    if (state.recording) worker->send_stop();
    if (step.final) worker.reset();
  }
  EXPECT_EQ(shown, (std::vector<std::string>{std::string(kListening), "Cancelled"}));
  EXPECT_EQ(log->polls, 3);
  EXPECT_EQ(log->stops, 1);
  EXPECT_TRUE(log->released);
  EXPECT_FALSE(log->polled_after_release);
}

}  // namespace
}  // namespace kiv::dictation
