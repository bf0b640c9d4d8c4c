/*
 * Plays whole dictations against fake timers, popups, desktop and worker. Each script is a list of
 * batches, and one tick fires the timers once and hands the next batch to the service, so a test
 * controls exactly what has arrived when it types, clicks or changes the front window. Results are
 * read from the document, the card, the killed timers and the module's live-object count. The last
 * test covers the text cutting alone.
 */
#include "tsf/src/dictation_service.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/src/testing/scratch_folder.h"
#include "dictation/src/dictation_state.h"
#include "dictation/src/start_plan.h"
#include "tsf/src/dictation_card.h"
#include "tsf/src/refresh.h"
#include "tsf/src/testing/fake_platform.h"
#include "tsf/src/virtual_keys.h"

namespace kiv::tsf {
namespace {

namespace fs = std::filesystem;
using dictation::Event;

constexpr ui::ClickAction kMic{ui::ClickAction::kToggleDictation, 0, 0};

// Rows count from 0. On a result card 0 inserts the text, 1 inserts the raw transcript and 2
// starts a new dictation.
ui::ClickAction row(uint64_t index) { return {ui::ClickAction::kRow, 0, index}; }

class DictationTest : public testing::ServiceFixture {
 protected:
  // Lays out a worker file and a model, so the start plan picks the worker unless a test takes
  // something away.
  DictationTest() : ServiceFixture(testing::Hooks::kTyping) {
    install_ = dir_ / "install";
    fs::create_directories(install_ / "art");
    core::testing::write(install_ / dictation::kWorkerFile, "");
    fakes_.file->library = install_ / "kiv_tsf.so";
    models_ = fakes_.dictation->models;
    core::testing::write(models_ / "ggml-large-v3.bin", "");
  }

  // Types `typed` first, as the microphone shows only once a key was typed.
  void start(std::vector<std::vector<Event>> batches, std::vector<uint16_t> typed = {}) {
    warm();
    // ASSERT_TRUE returns from this helper only: after a refused key no dictation starts, but the
    // test body goes on.
    for (uint16_t key : typed) ASSERT_TRUE(press(key));
    // Queued before the toggle, because the worker is spawned inside it.
    fakes_.dictation->scripts.push_back(std::move(batches));
    toggle_dictation(service_->service());
  }
  void tick() { fakes_.timers->fire_all(); }
  // Empty when nothing is shown, so a hidden card never compares equal to a list of rows.
  std::vector<std::string> card() const {
    const auto& shown = fakes_.popups->candidates;
    if (!shown || !fakes_.popups->candidates_shown) return {};
    EXPECT_EQ(shown->list.roman, kDictationTitle);
    return shown->list.candidates;
  }
  bool running() { return static_cast<bool>(fields()->worker); }

  fs::path install_;
  fs::path models_;
};

TEST_F(DictationTest, AutoWithOnlyTheFullLargeModelStartsTheWorker) {
  // Taken before the start as the baseline: the timer's table entry adds one unit, and stopping
  // must give back exactly that one.
  const uint32_t idle_units = fakes_.module->live_objects();
  start({});
  EXPECT_EQ(fakes_.dictation->spawned, std::vector<fs::path>{install_ / dictation::kWorkerFile});
  EXPECT_EQ(card(), std::vector<std::string>{std::string(dictation::kOpeningMicrophone)});
  EXPECT_EQ(fakes_.timers->intervals, std::vector<std::chrono::milliseconds>{kDictationTick});
  // The timer holds the library while it may fire.
  EXPECT_EQ(fakes_.module->live_objects(), idle_units + 1);
  EXPECT_TRUE(fakes_.launcher->started.empty());
  stop_dictation(service_->service());
  EXPECT_EQ(fakes_.module->live_objects(), idle_units);
  EXPECT_EQ(fakes_.timers->killed, std::vector<TimerId>{41});
  EXPECT_TRUE(thread_timer_table().empty());
}

TEST_F(DictationTest, WithoutItsSettingsModelOrWorkerTheCompanionPageOpens) {
  const std::string companion = (install_ / dictation::kCompanionFile).string() + " --page dictation";
  struct Case {
    const char* name;
    std::function<void()> breaks;
  };
  const Case cases[] = {
      {"unreadable settings", [this] { fakes_.dictation->config_error = "bad"; }},
      {"no model", [this] { fs::remove(models_ / "ggml-large-v3.bin"); }},
      {"the named model missing", [this] { fakes_.dictation->config.model = "small"; }},
      {"no worker", [this] { fs::remove(install_ / dictation::kWorkerFile); }},
  };
  warm();
  // Every round first restores the settings, the model and the worker, so that only its own break
  // can cause the outcome.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes_.dictation->config_error.reset();
    fakes_.dictation->config = dictation::Config{};
    core::testing::write(models_ / "ggml-large-v3.bin", "");
    core::testing::write(install_ / dictation::kWorkerFile, "");
    fakes_.launcher->started.clear();
    c.breaks();
    toggle_dictation(service_->service());
    EXPECT_EQ(fakes_.launcher->started, std::vector<std::string>{companion});
    EXPECT_FALSE(running());
    // Opening the companion returns before any card is drawn, so the count stays 0 through all the
    // cases.
    EXPECT_EQ(fakes_.popups->shows, 0);
  }
  EXPECT_TRUE(fakes_.dictation->spawned.empty());
}

TEST_F(DictationTest, TheCardFollowsTheWorkerAndAResultGoesInByItself) {
  // Five batches for five ticks. The empty third one checks that a tick without events draws
  // nothing.
  start({{Event{dictation::RecordingEvent{}}},
         {Event{dictation::StatusEvent{"Loading the model"}}},
         {},
         {Event{dictation::ProcessingEvent{}}},
         {Event{dictation::ResultEvent{"ami bhalo", "আমি ভালো", std::nullopt}}}},
        {'B', 'A', 'N', 'G', 'L', 'A'});
  // What was composed is committed before the microphone opens.
  EXPECT_EQ(manager_->document()->text(), "বাংলা");
  EXPECT_FALSE(manager_->document()->composition());
  // Counted while the timer is registered, so the end of the dictation must lower it by one.
  const uint32_t units = fakes_.module->live_objects();
  tick();
  EXPECT_EQ(card(), std::vector<std::string>{std::string(dictation::kListening)});
  tick();
  EXPECT_EQ(card(), std::vector<std::string>{"Loading the model"});
  const int shows = fakes_.popups->shows;
  tick();  // nothing new: nothing drawn
  EXPECT_EQ(fakes_.popups->shows, shows);
  tick();
  EXPECT_EQ(card(), std::vector<std::string>{std::string(dictation::kTranscribing)});
  tick();
  // Nothing was typed and the same window is in front: in it goes.
  EXPECT_EQ(manager_->document()->text(), "বাংলাআমি ভালো");
  EXPECT_FALSE(fakes_.popups->candidates_shown);
  EXPECT_FALSE(running());
  EXPECT_TRUE(fakes_.dictation->log->released);
  EXPECT_EQ(fakes_.timers->killed, std::vector<TimerId>{41});
  EXPECT_EQ(fakes_.module->live_objects(), units - 1);
  // Once inserted, a row click chooses candidates again.
  for (uint16_t key : {'B', 'A', 'N', 'G', 'L', 'A'}) ASSERT_TRUE(press(key));
  fakes_.popups->click(row(1));
  EXPECT_EQ(manager_->document()->text(), "বাংলাআমি ভালোবাংলাদেশ");
  EXPECT_FALSE(manager_->document()->composition());
}

TEST_F(DictationTest, AResultWithControlsInsertsOnlyItsText) {
  // The NUL is appended as a char because a literal would end there. NUL, escape, the two
  // bidirectional controls and U+0085 must disappear, while the spaces and the closing CR LF stay.
  const std::string text = std::string("\u0986\u09ae\u09bf") + '\0' + "\x1b\u202e \u09ad\u09be\u09b2\u09cb\u2066\u0085\r\n";
  start({{Event{dictation::ResultEvent{"ami\x07 \u202bbhalo", text, std::nullopt}}}}, {'B', 'A', 'N', 'G', 'L', 'A'});
  tick();
  EXPECT_EQ(manager_->document()->text(), "বাংলা\u0986\u09ae\u09bf \u09ad\u09be\u09b2\u09cb\r\n");
  // The raw transcript, which a card row inserts, is kept clean alike.
  EXPECT_EQ(fields()->dictation.original, "ami bhalo");
}

TEST_F(DictationTest, TheMicrophoneStopsListeningAndOnlyRedrawsOtherwise) {
  // The empty first batch keeps the worker in its opening state, so the first click finds no
  // recording to stop.
  start({{}, {Event{dictation::RecordingEvent{}}}});
  tick();
  const int shows = fakes_.popups->shows;
  fakes_.popups->click(kMic);  // still opening: only drawn again
  EXPECT_EQ(fakes_.dictation->log->stops, 0);
  EXPECT_EQ(fakes_.popups->shows, shows + 1);
  tick();
  fakes_.popups->click(kMic);
  // The RecordingEvent has arrived by now, so this click sends the one stop.
  EXPECT_EQ(fakes_.dictation->log->stops, 1);
  EXPECT_EQ(card(), std::vector<std::string>{std::string(dictation::kProcessingLocally)});
  // Row clicks do nothing while the worker runs.
  fakes_.popups->click(row(0));
  EXPECT_TRUE(running());
}

TEST_F(DictationTest, AKeyTypedMeanwhileLeavesTheResultToAClick) {
  // Ten characters longer than the 60 that a card row shows, so the cut is visible below.
  const std::string long_text(70, 'a');
  // The empty first batch leaves time to type before the result arrives.
  start({{}, {Event{dictation::ResultEvent{"raw words", long_text, std::nullopt}}}});
  tick();
  // Typing disarms the target; the card stays up meanwhile.
  EXPECT_TRUE(press('A'));
  EXPECT_TRUE(press(vk::kSpace));
  EXPECT_EQ(card(), std::vector<std::string>{std::string(dictation::kOpeningMicrophone)});
  tick();
  // The result has arrived but is not in the document: only the typed letter and its space are.
  EXPECT_EQ(manager_->document()->text(), "এ ");
  EXPECT_EQ(card(), (std::vector<std::string>{"Insert: " + std::string(60, 'a'),
                                              "Original: raw words", "Start new dictation"}));
  // Row 1 inserts the raw transcript at the selection of the moment.
  fakes_.popups->click(row(1));
  EXPECT_EQ(manager_->document()->text(), "এ raw words");
  EXPECT_FALSE(fakes_.popups->candidates_shown);
}

TEST_F(DictationTest, TheResultCardsThirdRowStartsANewDictation) {
  start({{Event{dictation::ResultEvent{"raw", "text", std::nullopt}}}});
  // The front window no longer matches the recorded one, which blocks both the automatic insertion
  // and the redraw. That is why the old opening card is still what was last shown.
  fakes_.desktop->foreground = 0x2000;  // another window is in front
  tick();
  EXPECT_EQ(manager_->document()->text(), "");
  // The card is never drawn over another window.
  EXPECT_EQ(card(), std::vector<std::string>{std::string(dictation::kOpeningMicrophone)});
  fakes_.desktop->foreground = 0x1000;
  // With no worker and an uninserted text, the click records the window now in front and draws the
  // three rows.
  fakes_.popups->click(kMic);  // the result card again, over this window
  EXPECT_EQ(card().size(), 3u);
  fakes_.popups->click(row(2));
  EXPECT_TRUE(running());
  EXPECT_EQ(fakes_.dictation->spawned.size(), 2u);
  EXPECT_TRUE(fields()->dictation.text.empty());
}

TEST_F(DictationTest, EscStopsAtOnceWithoutACancelledCard) {
  start({{Event{dictation::RecordingEvent{}}}});
  tick();
  EXPECT_TRUE(press(vk::kEscape));
  EXPECT_FALSE(running());
  EXPECT_TRUE(fakes_.dictation->log->released);
  EXPECT_EQ(fakes_.timers->killed, std::vector<TimerId>{41});
  // Stopping leaves the status as it was, so the last one received is still there.
  EXPECT_EQ(fields()->dictation.status, dictation::kListening);
  EXPECT_FALSE(fields()->target_armed);
  // With no worker, Esc is the engine's again.
  EXPECT_FALSE(press(vk::kEscape));
}

TEST_F(DictationTest, FailuresShowOnTheCard) {
  warm();
  fakes_.dictation->spawn_error = "Dictation worker unavailable: No such file (os error 2)";
  toggle_dictation(service_->service());
  EXPECT_EQ(card(), std::vector<std::string>{*fakes_.dictation->spawn_error});
  EXPECT_FALSE(running());

  fakes_.dictation->spawn_error.reset();
  // The failed start left neither a worker nor a text, so the next click starts afresh. An error
  // event is final: a single tick ends the worker and leaves the message on the card.
  fakes_.dictation->scripts.push_back(
      {{Event{dictation::ErrorEvent{std::string(dictation::kWorkerStopped)}}}});
  toggle_dictation(service_->service());
  tick();
  EXPECT_EQ(card(), std::vector<std::string>{std::string(dictation::kWorkerStopped)});
  EXPECT_FALSE(running());
}

TEST_F(DictationTest, WithoutATimerTheDictationStopsAtOnce) {
  // The fake then sets no timer. The worker has been spawned by that time, so the test also checks
  // that it is released.
  fakes_.timers->fail = true;
  start({});
  EXPECT_FALSE(running());
  EXPECT_TRUE(fakes_.dictation->log->released);
  EXPECT_TRUE(thread_timer_table().empty());
}

class ThrowingWorker final : public dictation::DictationWorker {
 public:
  // Throws while tick has the state borrowed. Unwinding gives the borrow back before the handler
  // calls stop_dictation, which borrows it again.
  std::vector<Event> poll_events() override { throw std::runtime_error("broken queue"); }
  void send_stop() override {}
  void release() override {}
};

TEST_F(DictationTest, AFailureInsideTheTimerStopsTheDictationNotTheHost) {
  warm();
  fakes_.dictation->make_worker = [] { return std::make_unique<ThrowingWorker>(); };
  toggle_dictation(service_->service());
  ASSERT_TRUE(running());
  EXPECT_NO_THROW(tick());
  EXPECT_FALSE(running());
  // The failing timer itself is killed, so the same exception cannot come back on the next tick.
  EXPECT_EQ(fakes_.timers->killed, std::vector<TimerId>{41});
  EXPECT_TRUE(thread_timer_table().empty());
}

TEST(FirstScalarsTest, CountsUnicodeScalarValues) {
  // The word has three scalars of three bytes each, the last a vowel sign. Two of them are the
  // first six bytes, so the sign is cut off although a reader sees it as part of the second
  // letter.
  EXPECT_EQ(first_scalars("আমি", 2), "আম");
  // A count beyond the end gives the whole text.
  EXPECT_EQ(first_scalars("ab", 60), "ab");
  EXPECT_EQ(first_scalars("", 3), "");
}

}  // namespace
}  // namespace kiv::tsf
