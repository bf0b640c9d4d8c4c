/*
 * Tests the walk over a source, the bounded wait, the threaded record and the JSON file behind the
 * Linux source. ListSource answers from a vector and counts what is fetched. Gate and GatedSource
 * hold real reader threads until the test releases them by number, which fixes the order in which
 * overlapping reads finish. The file tests go through the same read_clipboard_texts as the other
 * sources, in a scratch folder.
 */
#include "candidate/src/clipboard_history.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <set>
#include <thread>

#include "candidate/src/clipboard_history_file.h"
#include "core/src/base/file_io.h"
#include "core/src/testing/fake_clock.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::candidate {
namespace {

using Item = ClipboardHistorySource::Item;
using Kind = Item::Kind;
using State = ClipboardSnapshot::State;

class ListSource final : public ClipboardHistorySource {
 public:
  ListSource(Open open, std::vector<Item> items) : open_(open), items_(std::move(items)) {}
  Open open() override { return open_; }
  size_t item_count() override { return items_.size(); }
  Item item(size_t index) override {
    ++fetched;
    return items_[index];
  }
  int fetched = 0;

 private:
  Open open_;
  std::vector<Item> items_;
};

Item text(std::string t) { return {Kind::kText, std::move(t)}; }

TEST(ClipboardTextsTest, TheWalk) {
  std::vector<Item> thirty;
  for (int i = 0; i < 30; ++i) thirty.push_back(text("copy " + std::to_string(i)));
  ListSource many(ClipboardHistorySource::Open::kOpen, thirty);
  const auto first20 = read_clipboard_texts(many);
  ASSERT_TRUE(first20);
  ASSERT_EQ(first20->size(), 20u);
  EXPECT_EQ(first20->back(), "copy 19");
  EXPECT_EQ(many.fetched, 20);  // no text fetched beyond the 20th

  // Blank texts and images are passed over without ending the walk.
  ListSource mixed(ClipboardHistorySource::Open::kOpen,
                   {text(" \n\u00a0"), {Kind::kOther, ""}, text("আমি"), {Kind::kOther, ""}, text(" x ")});
  // Kept texts are not trimmed: " x " keeps its spaces, and only a text that is white space
  // throughout is dropped.
  EXPECT_EQ(read_clipboard_texts(mixed), (std::vector<std::string>{"আমি", " x "}));

  ListSource off(ClipboardHistorySource::Open::kOff, {text("a")});
  EXPECT_FALSE(read_clipboard_texts(off));
  ListSource refused(ClipboardHistorySource::Open::kFailed, {});
  EXPECT_FALSE(read_clipboard_texts(refused));
  // A failure part-way drops the texts read so far.
  ListSource broken(ClipboardHistorySource::Open::kOpen, {text("a"), {Kind::kFailed, ""}, text("b")});
  EXPECT_FALSE(read_clipboard_texts(broken));
}

// Reads whose sources wait until the test lets each go, on real threads.
class Gate {
 public:
  void wait(int n) {
    std::unique_lock lock(m_);
    // Released numbers stay in the set, so a release that comes before the wait is not missed.
    cv_.wait(lock, [&] { return released_.count(n) != 0; });
  }
  void release(int n) {
    std::lock_guard lock(m_);
    released_.insert(n);
    // Waits for different numbers and for the done count share one condition variable, so all have
    // to be woken to look at their own condition.
    cv_.notify_all();
  }
  void done() {
    std::lock_guard lock(m_);
    ++done_;
    cv_.notify_all();
  }
  void wait_done(int n) {
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return done_ >= n; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::set<int> released_;
  int done_ = 0;
};

// Blocks in open until its number is released, then gives one text naming that number, so a
// snapshot shows which read filled it.
class GatedSource final : public ClipboardHistorySource {
 public:
  GatedSource(Gate& gate, int number) : gate_(gate), number_(number) {}
  Open open() override {
    gate_.wait(number_);
    return Open::kOpen;
  }
  size_t item_count() override { return 1; }
  Item item(size_t) override { return text("read " + std::to_string(number_)); }

 private:
  Gate& gate_;
  int number_;
};

TEST(ClipboardCallTest, AWaitOnTheSystemEndsWithItsCallOrAtItsDeadline) {
  using std::chrono::milliseconds;
  core::testing::FakeMonotonicClock clock;
  int polls = 0;
  const auto answers_third = [&] { return ++polls < 3 ? CallState::kRunning : CallState::kDone; };
  EXPECT_EQ(wait_for_call(clock, clock.now() + kClipboardReadLimit, answers_third), CallState::kDone);
  // The first two polls find the call running and are each followed by a step; the third ends the
  // wait without one: 2 * 2 ms = 4 ms.
  EXPECT_EQ(clock.slept(), 2 * kClipboardPollStep);

  const auto never = [] { return CallState::kRunning; };
  const auto start = clock.now();
  EXPECT_EQ(wait_for_call(clock, start + kClipboardReadLimit, never), CallState::kRunning);
  EXPECT_GE(clock.now() - start, kClipboardReadLimit);
  // The clock is looked at after each poll, so the wait passes the deadline by less than one step
  // of 2 ms; the bound of 10 ms leaves some room.
  EXPECT_LT(clock.now() - start, kClipboardReadLimit + milliseconds(10));

  const auto fails = [] { return CallState::kFailed; };
  // The deadline has come before the wait begins, yet the one poll still reports the failure.
  EXPECT_EQ(wait_for_call(clock, clock.now(), fails), CallState::kFailed);
}

TEST(ClipboardHistoryTest, OverlappingReadsAndTheLastToFinishWins) {
  // Shared with the detached readers, which may still be leaving after the
  // test is done.
  auto gate = std::make_shared<Gate>();
  auto made = std::make_shared<std::atomic<int>>(0);
  auto history = std::make_shared<ClipboardHistory>([gate, made]() -> std::unique_ptr<ClipboardHistorySource> {
    return std::make_unique<GatedSource>(*gate, ++*made);
  });
  EXPECT_EQ(history->snapshot().state, State::kLoading);  // not loaded
  history->start_read([gate] { gate->done(); });
  while (*made < 1) std::this_thread::yield();
  // Started only after the first source was made: numbers go out in the order of making, so number
  // 1 surely belongs to the first read.
  history->start_read([gate] { gate->done(); });
  while (*made < 2) std::this_thread::yield();
  EXPECT_EQ(history->snapshot().state, State::kLoading);
  gate->release(2);  // the second read ends first ...
  // The callback runs after finish, so once it is counted the snapshot holds that read's list.
  // Without this wait the check could come too early.
  gate->wait_done(1);
  EXPECT_EQ(history->snapshot(), (ClipboardSnapshot{State::kList, {"read 2"}}));
  gate->release(1);  // ... and the first after it replaces its list
  gate->wait_done(2);
  EXPECT_EQ(history->snapshot(), (ClipboardSnapshot{State::kList, {"read 1"}}));
}

TEST(ClipboardHistoryTest, AReaderThatCannotStartMakesItUnavailable) {
  auto history = std::make_shared<ClipboardHistory>(
      [] { return std::unique_ptr<ClipboardHistorySource>(); },
      [](std::function<void()>) { return false; });
  bool told = false;
  // The starter refuses and drops the body, so neither read nor the callback runs. The record goes
  // to loading and, on the false answer, straight to unavailable.
  history->start_read([&] { told = true; });
  EXPECT_EQ(history->snapshot().state, State::kUnavailable);
  EXPECT_FALSE(told);
}

TEST(ClipboardHistoryTest, OffAndThrowingSourcesAreUnavailable) {
  // Runs the reader inside start_read, so the test needs no waiting and the callback may use a
  // local counter. This relies on start_read letting go of the mutex before it calls the starter,
  // because finish locks it again on the same thread.
  const auto run_now = [](std::function<void()> body) {
    body();
    return true;
  };
  auto off = std::make_shared<ClipboardHistory>(
      [] { return std::make_unique<ListSource>(ClipboardHistorySource::Open::kOff, std::vector<Item>{}); },
      run_now);
  int told = 0;
  off->start_read([&] { ++told; });
  EXPECT_EQ(off->snapshot().state, State::kUnavailable);
  auto throwing = std::make_shared<ClipboardHistory>(
      []() -> std::unique_ptr<ClipboardHistorySource> { throw std::runtime_error("no"); }, run_now);
  throwing->start_read([&] { ++told; });
  EXPECT_EQ(throwing->snapshot().state, State::kUnavailable);
  // The callback comes after a failed read too, also when making the source threw: one call for
  // each record.
  EXPECT_EQ(told, 2);
}

class ClipboardFileTest : public core::testing::ScratchFolder {};

TEST_F(ClipboardFileTest, WhatTheSimulatedApplicationCopies) {
  // Makes a new source for each read, since a source parses the file only when it opens.
  const auto read = [&] {
    auto source = file_clipboard_history(dir_);
    return read_clipboard_texts(*source);
  };
  EXPECT_EQ(read(), std::vector<std::string>{});  // no file: an empty history
  ASSERT_TRUE(add_clipboard_history_text(dir_, "first").ok());
  ASSERT_TRUE(add_clipboard_history_text(dir_, "second").ok());
  ASSERT_TRUE(add_clipboard_history_text(dir_, "first").ok());
  // The repeated "first" moves to the front and does not appear twice.
  EXPECT_EQ(read(), (std::vector<std::string>{"first", "second"}));
  ASSERT_TRUE(set_clipboard_history_enabled(dir_, false).ok());
  EXPECT_FALSE(read());
  ASSERT_TRUE(set_clipboard_history_enabled(dir_, true).ok());
  EXPECT_EQ(read()->size(), 2u);

  // A file that does not read is no history, and is set aside, not lost,
  // when the next copy replaces it.
  for (const char* bad : {"{\"items\": [{\"text\": \"a\"}, {\"other\": 1}]}", "{\"items\": 3}"}) {
    // The first content is sound JSON whose second item has neither text nor image, so its good
    // item "a" is refused with it; the second has a number where the list belongs.
    ASSERT_TRUE(core::replace_file(dir_ / kClipboardHistoryFile, bad).ok());
    EXPECT_FALSE(read()) << bad;
  }
  ASSERT_TRUE(add_clipboard_history_text(dir_, "new").ok());
  EXPECT_EQ(read(), std::vector<std::string>{"new"});
  int aside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    if (entry.path().filename().string().find(".bad-") != std::string::npos) ++aside;
  }
  // Reading sets nothing aside. The loop itself wrote the second bad file over the first, so only
  // the second was there for the add to set aside.
  EXPECT_EQ(aside, 1);
}

}  // namespace
}  // namespace kiv::candidate
