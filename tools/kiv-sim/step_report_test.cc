#include "tools/kiv-sim/step_report.h"

#include <gtest/gtest.h>

namespace kiv::sim {
namespace {

using State = tsf::sim::SimApp::State;
using Lines = std::vector<std::string>;

// Four code points of context on each side.
TEST(ChangedText, TheChangeWithItsContext) {
  const struct {
    const char* before;
    const char* now;
    const char* shown;
  } cases[] = {
      {"abc|", "abcd|", "abcd|"},                          // near the start: whole
      {"0123456789 [ab]|", "0123456789 [abc]|", "… [abc]|"},
      {"a [bc] 0123456789", "a [b] 0123456789", "a [b] 01…"},
      {"0123456789 x 0123456789", "0123456789 y 0123456789", "…789 y 012…"},
      {"আমি বাংলায় [গা]|", "আমি বাংলায় [গান]|", "… [গান]|"},  // by code points
      {"0123456789|", "|", "|"},
  };
  for (const auto& c : cases) EXPECT_EQ(changed_text(c.before, c.now, 4), c.shown) << c.now;
}

TEST(StepReport, TheWholeStateFirstThenWhatChanged) {
  StepReport report;
  State s;
  s.text = "[এ]|";
  s.popups = {"+-- a (guided, light)", "| 1 [এ]", "+--"};
  s.started = {"kiv --page dictation"};
  s.log = {"the application copies \"x\""};
  EXPECT_EQ(report.lines(s), (Lines{"document 1: [এ]|", "+-- a (guided, light)", "| 1 [এ]", "+--",
                                    "started: kiv --page dictation", "the application copies \"x\""}));
  // Nothing changed: nothing to say.
  EXPECT_EQ(report.lines(s), Lines{});
  // The pop-up goes; keys re-sent show with their step; only new programs
  // and notes show.
  s.popups.clear();
  s.resent = "Ctrl+S";
  s.started.push_back("kiv --page home");
  s.log.push_back("the application pastes x");
  EXPECT_EQ(report.lines(s), (Lines{"(no pop-up)", "re-sent: Ctrl+S", "started: kiv --page home",
                                    "the application pastes x"}));
  // The focus moves: the other document whole; another window comes first.
  s.resent.clear();
  s.document = 2;
  s.text = "|";
  s.other_in_front = true;
  EXPECT_EQ(report.lines(s), (Lines{"document 2: |", "(another window is in front)"}));
  s.other_in_front = false;
  EXPECT_EQ(report.lines(s), (Lines{"(this window is in front again)"}));
}

TEST(StepReport, TypingALongTextPrintsLittleAtEachKey) {
  StepReport report;
  State s;
  (void)report.lines(s);
  std::string text;
  for (int i = 0; i < 500; ++i) {
    text += i % 6 == 5 ? ' ' : char('a' + i % 26);
    s.text = text + "|";
    const Lines lines = report.lines(s);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LE(lines[0].size(), std::string("document 1: …").size() + kReportContext + 2);
  }
}

}  // namespace
}  // namespace kiv::sim
