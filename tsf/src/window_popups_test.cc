// The real pop-ups behind the service's seam, per UI thread, over the
// headless window system.
#include "tsf/src/window_popups.h"

#include <gtest/gtest.h>

#include <thread>

#include "candidate/src/headless_window_system.h"
#include "ui/src/testing/recording_renderer.h"
#include "ui/src/testing/scenes.h"

namespace kiv::tsf {
namespace {

// The order of the members matters: screen needs clock, and popups is built from all the others,
// so it comes last and is destroyed first.
class HeadlessPopups final : public ThreadPopups {
 public:
  candidate::PopupWindows& windows() override { return popups; }

  core::testing::FakeMonotonicClock clock;
  candidate::HeadlessWindowSystem screen{clock};
  ui::FakeTextEngine text;
  ui::testing::TableGlyphSource glyphs;
  candidate::PopupWindows popups{candidate::PopupConfig{
      screen, text, glyphs, [] { return std::make_unique<ui::testing::RecordingRenderer>(); }, clock, clock,
      "/nonexistent", [] { return false; }, {}, {}}};
};

// made_ counts every call of the factory, refused ones included. last_ is a borrowed pointer to
// the newest pop-ups, which host_ owns: it dangles once hide_windows_now drops them.
class WindowPopupsTest : public ::testing::Test {
 protected:
  // The lambda uses members declared after host_. That works because WindowPopups only stores it,
  // and first calls it when a test shows something.
  WindowPopups host_{[this]() -> std::unique_ptr<ThreadPopups> {
                       ++made_;
                       if (refuse_) return nullptr;
                       auto made = std::make_unique<HeadlessPopups>();
                       made->screen.set_monitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96}});
                       last_ = made.get();
                       return made;
                     },
                     nullptr};
  CandidateView view() const {
    CandidateView v;
    v.list.roman = "ami";
    v.list.candidates = {"আমি", "আমী"};
    v.caret = {100, 200, 102, 220};
    v.font_size = 18;
    v.theme = "light";
    v.style = "guided";
    return v;
  }
  int made_ = 0;
  bool refuse_ = false;
  HeadlessPopups* last_ = nullptr;
};

TEST_F(WindowPopupsTest, EachThreadHasItsOwnWindowsUntilItsDeactivation) {
  EXPECT_FALSE(host_.candidate_window_shown());
  host_.hide_candidates();  // nothing made for a hide
  EXPECT_EQ(made_, 0);
  host_.show_candidates(view(), nullptr);
  ASSERT_EQ(made_, 1);
  EXPECT_TRUE(host_.candidate_window_shown());
  const auto id = last_->screen.window_of(candidate::Popup::kCandidates);
  EXPECT_TRUE(last_->screen.window(id)->shown);

  bool other_sees = true;
  // The join puts the other thread's writes to other_sees, made_ and last_ before the checks
  // below. From here last_ points at that thread's pop-ups, not at this one's.
  std::thread([&] {
    other_sees = host_.candidate_window_shown();
    host_.show_candidates(view(), nullptr);
  }).join();
  EXPECT_FALSE(other_sees);
  EXPECT_EQ(made_, 2);

  host_.show_candidates(view(), nullptr);  // this thread's again
  // Still 2, one for each thread: this show finds the entry this thread made earlier.
  EXPECT_EQ(made_, 2);
  host_.hide_windows_now();
  EXPECT_FALSE(host_.candidate_window_shown());
  // mine(false) looks up without making, so null proves the entry is gone.
  EXPECT_EQ(host_.mine(false), nullptr);
}

TEST_F(WindowPopupsTest, AThreadWithoutWindowsShowsNothingAndIsNotAskedAgain) {
  refuse_ = true;
  host_.show_candidates(view(), nullptr);
  host_.show_candidates(view(), nullptr);
  // The factory counts before it refuses, so 1 means the second show stopped at the failed_ set
  // and never reached the factory.
  EXPECT_EQ(made_, 1);
  EXPECT_FALSE(host_.candidate_window_shown());
}

TEST_F(WindowPopupsTest, ThePanelOpensOnlyBesideTheCandidateWindow) {
  PanelView panel;
  panel.content.tab = 0;
  host_.show_extras_panel(panel, nullptr);
  // The panel asks for windows with mine(false), so a thread that has shown no candidates gets
  // none made for it.
  EXPECT_EQ(made_, 0);
}

}  // namespace
}  // namespace kiv::tsf
