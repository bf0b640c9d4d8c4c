/*
 * Tests a dictation worker from start to release, with a fake worker program that plays a script
 * line by line. The fixture writes the script, spawns the worker and gathers the events that its
 * reader queues; the expected lists are compared whole, so a missing, extra or reordered event
 * fails. An output that ends without a final event must yield kStopped as its last event. The
 * tests of processes compare counts taken before and after, so each worker has to be destroyed
 * before the second count. The last two tests call read_events directly on sources made here, with
 * no process at all.
 */
#include "dictation/src/worker.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#endif

#include <chrono>
#include <thread>

#include "core/src/base/file_io.h"
#include "core/src/base/json.h"
#include "core/src/base/os.h"
#include "core/src/testing/scratch_folder.h"
#include "dictation/src/testing/fake_worker.h"

namespace kiv::dictation {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ScopedScript;

// The script command that makes the fake worker print this status as one event line.
std::string status_line(std::string_view message) { return "emit " + write_event(StatusEvent{std::string(message)}); }
const std::string kRecording = "emit {\"type\":\"recording\"}";
const std::string kProcessing = "emit {\"type\":\"processing\"}";
const std::string kResult = R"(emit {"type":"result","raw":"ami","text":"আমি"})";
// The event that the reader itself adds; no script here sends it.
const Event kStopped = ErrorEvent{std::string(kWorkerStopped)};

// Everything the worker sends until its reader ends (at most 10 s).
std::vector<Event> collect_all(Worker& worker) {
  std::vector<Event> all;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!worker.reader_finished() && std::chrono::steady_clock::now() < deadline) {
    // The short wait lets the loop look at reader_finished and the deadline again even when no
    // event comes.
    for (Event& e : worker.wait_events(50ms)) all.push_back(std::move(e));
  }
  // Events may have been queued between the last wait and the reader's end, so one more poll is
  // needed to get them.
  for (Event& e : worker.poll_events()) all.push_back(std::move(e));
  return all;
}

// Polls until an event of type E arrives; the events before it are kept.
template <class E>
std::vector<Event> wait_for(Worker& worker) {
  std::vector<Event> seen;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    for (Event& e : worker.wait_events(50ms)) {
      // Looked up before the move, since the event must not be examined once it has been moved
      // into the list.
      const bool found = std::holds_alternative<E>(e);
      seen.push_back(std::move(e));
      // Events behind the match in the same batch are not handed on, so scripts used with this
      // function pause right after the awaited event.
      if (found) return seen;
    }
  }
  ADD_FAILURE() << "no such event arrived";
  return seen;
}


// Gives each test a launcher and two ways to play a script: spawn hands back the live worker, run
// reads it to its end and destroys it.
class WorkerTest : public core::testing::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    launcher_ = make_system_launcher();
  }
  // Workers that live at the same time need different names, or the second script would take the
  // place of the first.
  std::unique_ptr<Worker> spawn(const std::vector<std::string>& script,
                                const std::string& name = "script.txt") {
    ScopedScript s(dir_ / name, script);
    auto worker = spawn_worker(*launcher_, testing::fake_worker());
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void. A
    // failed start therefore goes on to return null, which callers check.
    EXPECT_TRUE(worker.ok()) << worker.error().detail;
    return worker ? std::move(*worker) : nullptr;
  }
  std::vector<Event> run(const std::vector<std::string>& script) {
    std::unique_ptr<Worker> worker = spawn(script);
    return worker ? collect_all(*worker) : std::vector<Event>{};
  }

  std::unique_ptr<WorkerLauncher> launcher_;
};

TEST_F(WorkerTest, ADictationGivesItsEventsInOrderAndNoError) {
  EXPECT_EQ(run({status_line("Loading"), kRecording, kProcessing, kResult, "exit 0"}),
            (std::vector<Event>{StatusEvent{"Loading"}, RecordingEvent{}, ProcessingEvent{},
                                ResultEvent{"ami", "আমি", std::nullopt}}));
}

// With no final event the exit code makes no difference: code 3 and an empty script both end in
// kStopped.
TEST_F(WorkerTest, AnEndWithoutAFinalEventAddsTheError) {
  EXPECT_EQ(run({kRecording, "exit 3"}), (std::vector<Event>{RecordingEvent{}, kStopped}));
  EXPECT_EQ(run({}), (std::vector<Event>{kStopped}));
}

// Dropped are plain words, an empty line, JSON without its closing brace, a result without its
// text and the error output. The "crlf" status is sent without a line end and then closed by the
// bytes 0d 0a, so a carriage return before the newline must not spoil the event.
TEST_F(WorkerTest, LinesThatAreNoEventVanish) {
  EXPECT_EQ(run({status_line("a"), "emit plain words", "emit", R"(emit {"type":"started"})",
                 R"(emit {"type":"result","raw":"no text"})", "stderr an error line",
                 "emit-noeol " + write_event(StatusEvent{"crlf"}), "bytes 0d 0a", kResult}),
            (std::vector<Event>{StatusEvent{"a"}, StatusEvent{"crlf"},
                                ResultEvent{"ami", "আমি", std::nullopt}}));
}

// A result does not end the reading. The last line has no newline and still counts as a line when
// the output closes.
TEST_F(WorkerTest, LinesAfterAResultAllArrive) {
  EXPECT_EQ(run({kResult, status_line("after"), R"(emit {"type":"error","message":"late"})",
                 "emit-noeol {\"type\":\"cancelled\"}"}),
            (std::vector<Event>{ResultEvent{"ami", "আমি", std::nullopt}, StatusEvent{"after"},
                                ErrorEvent{"late"}, CancelledEvent{}}));
}

TEST_F(WorkerTest, ALongLineArrivesWhole) {
  // 100 KiB is more than a Linux pipe holds by default (64 KiB), so there the line has to be put
  // together from several reads.
  const std::string message(100 * 1024, 'm');
  EXPECT_EQ(run({status_line(message), kResult}),
            (std::vector<Event>{StatusEvent{message}, ResultEvent{"ami", "আমি", std::nullopt}}));
}

TEST_F(WorkerTest, AFloodOrBrokenTextEndsWithTheError) {
  // Unlike a line that is merely no event, the flood ends the reading: the result behind it never
  // arrives.
  EXPECT_EQ(run({kRecording, "flood 3000000", kResult}),
            (std::vector<Event>{RecordingEvent{}, kStopped}));
  // The byte ff cannot occur in UTF-8. Such a line is not skipped like bad JSON but ends the
  // reading, so the result after it is lost and kStopped follows.
  EXPECT_EQ(run({status_line("a"), "bytes 7b ff 7d 0a", kResult}),
            (std::vector<Event>{StatusEvent{"a"}, kStopped}));
}

TEST_F(WorkerTest, StartsWithRecordInTheHostsFolderAndEnvironment) {
  const fs::path log = dir_ / "starts.jsonl";
  // Both variables must be in place before run, because the worker gets its environment when it
  // starts.
  core::os::set_environment_variable("FAKE_DICTATION_LOG", core::path_to_utf8(log));
  core::os::set_environment_variable("KIV_DICTATION_HOME", "/some/home");
  run({kResult});
  core::os::set_environment_variable("FAKE_DICTATION_LOG", std::nullopt);
  core::os::set_environment_variable("KIV_DICTATION_HOME", std::nullopt);
  auto start = core::json::parse(core::read_text_file(log).value_or(""));
  ASSERT_TRUE(start.ok()) << start.error().detail;
  const core::json::Value* argv = start->find("argv");
  ASSERT_NE(argv, nullptr);
  // The program's own path and "record", with nothing added.
  ASSERT_EQ(argv->items.size(), 2u);
  EXPECT_EQ(argv->items[0].string, core::path_to_utf8(testing::fake_worker()));
  EXPECT_EQ(argv->items[1].string, "record");
  EXPECT_EQ(start->find("cwd")->string, core::path_to_utf8(fs::current_path()));
  EXPECT_EQ(start->find("home")->string, "/some/home");
}

TEST_F(WorkerTest, StopMovesTheWorkerOn) {
  std::unique_ptr<Worker> worker = spawn({kRecording, "wait-stop", kProcessing, kResult});
  ASSERT_TRUE(worker);
  wait_for<RecordingEvent>(*worker);
  // The script is held at "wait-stop", so the processing event and the result can only come after
  // send_stop.
  EXPECT_TRUE(worker->poll_events().empty()) << "nothing new while the worker waits";
  worker->send_stop();
  EXPECT_EQ(collect_all(*worker),
            (std::vector<Event>{ProcessingEvent{}, ResultEvent{"ami", "আমি", std::nullopt}}));
}

TEST_F(WorkerTest, StopAfterTheWorkerHasGoneIsSilent) {
  std::unique_ptr<Worker> worker = spawn({"exit 0"});
  ASSERT_TRUE(worker);
  // Reading to the end first makes sure that the worker's output has closed before stop is sent.
  EXPECT_EQ(collect_all(*worker), std::vector<Event>{kStopped});
  // Once the worker has exited, its input has no reader: on Linux a write
  // would raise SIGPIPE (Windows has no such signal).
  worker->send_stop();
  // A second stop must be as harmless as the first.
  worker->send_stop();
#ifndef _WIN32
  // An unblocked SIGPIPE would by default kill the test process, and a blocked one would stay
  // pending. Looking at the pending set catches the second case.
  sigset_t pending;
  ::sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
#endif
  EXPECT_TRUE(worker->poll_events().empty());
}

TEST_F(WorkerTest, ReleaseEndsARecordingWorkerAndWhatItStarted) {
  const testing::ScopedSubreaper subreaper;
  const testing::ProcessCounts before = testing::process_counts();
  const fs::path pid_file = dir_ / "grandchild.pid";
  // One worker moves on when told to stop, the other sleeps on; release has to end both, along
  // with their grandchild.
  for (const char* tail : {"wait-stop", "sleep 100000"}) {
    std::unique_ptr<Worker> worker = spawn({"spawn-grandchild " + pid_file.string(), kRecording, tail});
    ASSERT_TRUE(worker);
    // The script starts the grandchild before it reports recording, so once this event is here the
    // pid file can be read.
    wait_for<RecordingEvent>(*worker);
    // A missing file reads as "0", which fails the next check instead of making stol throw on
    // empty text.
    const long grandchild = std::stol(core::read_text_file(pid_file).value_or("0"));
    ASSERT_GT(grandchild, 0);
    worker->send_stop();  // the sleeping worker ignores it
    worker->release();
    // Release is the host's own wish, so the missing final event is not reported as kStopped.
    EXPECT_TRUE(worker->poll_events().empty());
    EXPECT_TRUE(testing::killed_within(grandchild, 5s)) << tail << ": the grandchild still runs";
    // The worker object goes before the counts are compared, so that nothing it holds is counted.
    worker.reset();
    EXPECT_TRUE(testing::no_children()) << tail;
    EXPECT_EQ(testing::process_counts(), before) << tail;
  }
}

TEST_F(WorkerTest, AWorkerThatExitsTakesWhatItLeftHoldingItsOutputAlong) {
  const testing::ScopedSubreaper subreaper;
  const fs::path pid_file = dir_ / "grandchild.pid";
  // Covers an end with a result and one without, as the grandchild must go in both cases.
  for (const char* last : {kResult.c_str(), "exit 3"}) {
    SCOPED_TRACE(last);
    std::unique_ptr<Worker> worker = spawn({"spawn-grandchild " + pid_file.string(), kRecording, last});
    ASSERT_TRUE(worker);
    const std::vector<Event> events = collect_all(*worker);
    // The grandchild has inherited the output, so the reader would not see its end for as long as
    // that process lives.
    ASSERT_TRUE(worker->reader_finished()) << "the output stayed open";
    // Compares the texts, not the pointers, since kResult is a std::string.
    const Event final = last == kResult ? Event{ResultEvent{"ami", "আমি", std::nullopt}} : kStopped;
    EXPECT_EQ(events, (std::vector<Event>{RecordingEvent{}, final}));
    const long grandchild = std::stol(core::read_text_file(pid_file).value_or("0"));
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(testing::killed_within(grandchild, 5s)) << "the grandchild still runs";
  }
}

TEST_F(WorkerTest, ManyDictationsLeakNothingAndNeverMixEvents) {
  const testing::ProcessCounts before = testing::process_counts();
  for (int i = 0; i < 50; ++i) {
    const std::string tag = "run " + std::to_string(i);
    // The number in each status would show up an event left over from an earlier run.
    EXPECT_EQ(run({status_line(tag), kResult}),
              (std::vector<Event>{StatusEvent{tag}, ResultEvent{"ami", "আমি", std::nullopt}}));
  }
  // Two at once, each reading its own pipe.
  std::vector<std::string> a_script, b_script;
  std::vector<Event> a_events, b_events;
  for (int i = 0; i < 30; ++i) {
    a_script.push_back(status_line("a" + std::to_string(i)));
    b_script.push_back(status_line("b" + std::to_string(i)));
    a_events.push_back(StatusEvent{"a" + std::to_string(i)});
    b_events.push_back(StatusEvent{"b" + std::to_string(i)});
  }
  // Neither script sends a final event, so each list closes with the reader's error.
  a_events.push_back(kStopped);
  b_events.push_back(kStopped);
  std::unique_ptr<Worker> a = spawn(a_script, "a.txt");
  std::unique_ptr<Worker> b = spawn(b_script, "b.txt");
  ASSERT_TRUE(a && b);
  // The worker started second is read first, while the events of the other wait in its own queue.
  EXPECT_EQ(collect_all(*b), b_events);
  EXPECT_EQ(collect_all(*a), a_events);
  a.reset();
  b.reset();
  EXPECT_TRUE(testing::no_children());
  EXPECT_EQ(testing::process_counts(), before);
}

TEST_F(WorkerTest, AMissingProgramGivesTheSystemsText) {
  const testing::ProcessCounts before = testing::process_counts();
  auto missing = spawn_worker(*launcher_, dir_ / "no-such-worker");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().detail, "Dictation worker unavailable: " + testing::missing_program_text());
  // This file exists but cannot be run, which gives a different system text from a missing one.
  // Neither failure may leave a process behind.
  core::testing::write(dir_ / "not-a-program", "text");
  auto refused = spawn_worker(*launcher_, dir_ / "not-a-program");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().detail, "Dictation worker unavailable: " + testing::not_a_program_text());
  EXPECT_TRUE(testing::no_children());
  EXPECT_EQ(testing::process_counts(), before);
}

// The reader's own failures, on sources of its own.
class ThrowingSource final : public ByteSource {
 public:
  // Stands for any exception inside the reading; read_events must turn it into kStopped and not
  // let it out.
  ReadChunk read(std::span<char>) override { throw std::runtime_error("out of memory"); }
};

// A source that never ends: each read gives one whole recording line, so only the reader's own
// decision can stop the loop. The buffer must have room for that line.
class EndlessEvents final : public ByteSource {
 public:
  ReadChunk read(std::span<char> buffer) override {
    ++reads;
    const std::string line = write_event(RecordingEvent{}) + "\n";
    std::copy(line.begin(), line.end(), buffer.begin());
    return {ReadChunk::Kind::kData, line.size()};
  }
  int reads = 0;
};

TEST(EventReader, AFailureInsideStillEndsWithTheError) {
  auto [sender, receiver] = Channel<Event>::make();
  ThrowingSource source;
  read_events(source, sender);
  EXPECT_EQ(receiver.take_all(), std::vector<Event>{kStopped});
}

TEST(EventReader, EndsSilentlyOnceTheReceiverIsGone) {
  auto [sender, receiver] = Channel<Event>::make();
  receiver.close();
  EndlessEvents source;
  read_events(source, sender);
  // The first event cannot be delivered, and that must be enough to stop; a reader that ignored it
  // would loop forever.
  EXPECT_EQ(source.reads, 1);
}

}  // namespace
}  // namespace kiv::dictation
