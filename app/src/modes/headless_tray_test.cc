/*
 * Runs the tray between real pipes with a clock moved by hand. Most tests type their lines first
 * and then call a blocking method, which finds its input waiting, so only the post() test needs a
 * second thread. Output is compared as exact text, with the keys in alphabetical order because the
 * JSON library sorts them.
 */
#include "app/src/modes/headless_tray.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "app/src/update/posix_write.h"
#include "core/src/testing/fake_clock.h"

namespace kiv::app {
namespace {

using Kind = TrayMessage::Kind;

// A headless tray between two pipes: the test writes its input and reads
// what it wrote, all on the test's thread (what is written fits a pipe).
class HeadlessTrayTest : public ::testing::Test {
 protected:
  HeadlessTrayTest() {
    EXPECT_EQ(::pipe2(in_, O_CLOEXEC), 0);
    // Non-blocking, so that output() stops at an empty pipe although the write end is still open.
    EXPECT_EQ(::pipe2(out_, O_CLOEXEC | O_NONBLOCK), 0);
    tray_ = std::make_unique<HeadlessTray>(in_[0], out_[1], clock_);
  }
  ~HeadlessTrayTest() override {
    // The tray goes first, while its descriptors are still open; it does not close them itself.
    tray_.reset();
    for (int fd : {in_[0], in_[1], out_[0], out_[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }

  void type(std::string_view text) { ASSERT_TRUE(write_all(in_[1], text)); }
  void end_input() {
    ::close(in_[1]);
    // Keeps the destructor from closing the same number twice.
    in_[1] = -1;
  }
  // Everything written so far.
  std::string output() {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out_[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    return text;
  }
  // Runs the loop, keeping every message, until one of `last` arrives.
  std::vector<TrayMessage> run_until(Kind last) {
    std::vector<TrayMessage> seen;
    tray_->run([&](const TrayMessage& message) {
      seen.push_back(message);
      // quit() stops the loop before the next message, leaving later ones queued. Nothing clears
      // it, so a tray can run only once per test.
      if (message.kind == last) tray_->quit();
    });
    return seen;
  }

  int in_[2] = {-1, -1};
  int out_[2] = {-1, -1};
  core::testing::FakeMonotonicClock clock_;
  std::unique_ptr<HeadlessTray> tray_;
};

TEST_F(HeadlessTrayTest, TheIconItsChangesMenusAndBoxesAreJsonLines) {
  tray_->add_icon(u"Kiv Keyboard");
  TrayChange change;
  change.tip = u"Kiv Keyboard \u2014 Kiv 0.2.0 is ready";
  change.balloon = Balloon{u"Kiv 0.2.0 is ready", u"Notes \"quoted\"."};
  EXPECT_TRUE(tray_->modify(change));
  // Both replies are typed ahead: reading stops after the pick, and the second line waits in the
  // tray for the box.
  type("{\"pick\":3}\n{\"answer\":\"yes\"}\n");
  EXPECT_EQ(tray_->show_menu({{3, "Checking for updates\u2026", false, false}, {0, "", true, true},
                              {2, "Open Kiv", true, false}}),
            3);
  EXPECT_EQ(tray_->show_box({"Restart?", "Kiv Keyboard", BoxIcon::kInformation, BoxButtons::kYesNo, true}),
            BoxAnswer::kYes);
  tray_->remove_icon();
  EXPECT_FALSE(tray_->modify(change));  // no icon to change

  EXPECT_EQ(output(),
            "{\"icon\":\"add\",\"tip\":\"Kiv Keyboard\"}\n"
            "{\"balloon\":{\"text\":\"Notes \\\"quoted\\\".\",\"title\":\"Kiv 0.2.0 is ready\"},\"icon\":\"modify\","
            "\"tip\":\"Kiv Keyboard \u2014 Kiv 0.2.0 is ready\"}\n"
            "{\"menu\":[{\"enabled\":false,\"id\":3,\"text\":\"Checking for updates\u2026\"},{\"separator\":true},"
            "{\"enabled\":true,\"id\":2,\"text\":\"Open Kiv\"}]}\n"
            "{\"box\":{\"buttons\":\"yes-no\",\"caption\":\"Kiv Keyboard\",\"icon\":\"information\","
            "\"text\":\"Restart?\"}}\n"
            "{\"icon\":\"remove\"}\n");
}

TEST_F(HeadlessTrayTest, AnswersThatDoNotFitTheQuestionDismissIt) {
  // Each line uses up one question: null picks nothing, "yes" has no button in an OK box, and
  // "maybe" fits no box.
  type("{\"pick\":null}\n{\"answer\":\"yes\"}\n{\"answer\":\"maybe\"}\n");
  EXPECT_EQ(tray_->show_menu({{2, "Open Kiv", true, false}}), std::nullopt);
  EXPECT_EQ(tray_->show_box({"Done.", "Kiv updates"}), BoxAnswer::kDismissed);  // "yes" to an OK box
  EXPECT_EQ(tray_->show_box({"Done.", "Kiv updates"}), BoxAnswer::kDismissed);
  // Once the input has ended, every question is dismissed at once.
  end_input();
  // This question still polls once and reads the end of the pipe; the next one finds the input
  // already closed.
  EXPECT_EQ(tray_->show_menu({{2, "Open Kiv", true, false}}), std::nullopt);
  EXPECT_EQ(tray_->show_box({"Restart?", "Kiv Keyboard", BoxIcon::kInformation, BoxButtons::kYesNo}),
            BoxAnswer::kDismissed);
}

TEST_F(HeadlessTrayTest, EventsFromTheInputBecomeMessagesAndNonsenseIsDropped) {
  // Bad JSON, an unknown event, a pick without a menu and a blank line yield no message, while a
  // line ending in \r\n is accepted. "close" comes last because it ends the run.
  type("{\"event\":\"select\"}\nnot json\n{\"event\":\"wave\"}\n{\"pick\":1}\n\n"
       "{\"event\":\"key-select\"}\r\n{\"event\":\"context-menu\"}\n{\"event\":\"balloon-click\"}\n"
       "{\"event\":\"shell-restarted\"}\n{\"event\":\"close\"}\n");
  EXPECT_EQ(run_until(Kind::kClose),
            (std::vector<TrayMessage>{{Kind::kIcon, kIconSelect},
                                      {Kind::kIcon, kIconKeySelect},
                                      {Kind::kIcon, kIconContextMenu},
                                      {Kind::kIcon, kIconBalloonClick},
                                      {Kind::kShellRestarted, 0},
                                      {Kind::kClose, 0}}));
}

TEST_F(HeadlessTrayTest, APostFromAnotherThreadWakesTheLoop) {
  // Either order works: an early post is found in the queue, a late one wakes poll() through the
  // pipe.
  std::thread worker([this] { tray_->post({Kind::kUpdateChecked, 1}); });
  EXPECT_EQ(run_until(Kind::kUpdateChecked), (std::vector<TrayMessage>{{Kind::kUpdateChecked, 1}}));
  worker.join();
}

TEST_F(HeadlessTrayTest, TimersFireWhenTheirTimeHasCome) {
  tray_->set_timer(2, std::chrono::seconds(30));
  tray_->set_timer(1, std::chrono::hours(1));
  // Exactly at the deadline counts as due, so the 30 s timer fires with no real waiting and the
  // one-hour timer stays silent.
  clock_.advance(std::chrono::seconds(30));
  EXPECT_EQ(run_until(Kind::kTimer), (std::vector<TrayMessage>{{Kind::kTimer, 2}}));
}

TEST_F(HeadlessTrayTest, SigtermEndsTheSessionAndDismissesAnOpenMenu) {
  // The handler has run by the time raise() returns, so its byte is in the pipe before the menu is
  // asked.
  ASSERT_EQ(::raise(SIGTERM), 0);
  EXPECT_EQ(tray_->show_menu({{2, "Open Kiv", true, false}}), std::nullopt);
  // Dismissing the menu did not use up the message, which is still queued for run().
  EXPECT_EQ(run_until(Kind::kEndSession), (std::vector<TrayMessage>{{Kind::kEndSession, 1}}));
}

}  // namespace
}  // namespace kiv::app
