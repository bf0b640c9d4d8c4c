/*
 * Runs the two pop-up windows against an in-memory window system, a fake clock, a fake text engine
 * and recording renderers, and checks what reaches the screen: position, title, timer, alpha,
 * paints and module holds. A test shows a list or opens the panel, moves time with ws_.advance_to,
 * which also runs the window timers, and then reads the window or its state. The state sits behind
 * a guard that drops calls while it is borrowed, so a test that looks inside with record() has to
 * call give_back() before it clicks, hides, posts or lets timers run.
 */
#include "candidate/src/popup_windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "candidate/src/headless_window_system.h"
#include "candidate/src/testing/fake_canvas.h"

namespace kiv::candidate {
namespace {

using testing::list;

struct PanelCall {
  float grid_limit;
  PanelScroll scroll;
};

// Popups on fakes, with helpers to show, to open the panel and to look into a window's state. The
// order of the fields matters, as later ones refer to earlier ones.
class PopupTest : public ::testing::Test {
 protected:
  PopupConfig config(const core::MonotonicClock& stopwatch) {
    return PopupConfig{ws_, text_, glyphs_, [] { return std::make_unique<ui::testing::RecordingRenderer>(); },
                       clock_, stopwatch, "/nonexistent", [] { return false; },
                       [this](ui::Canvas&, bool, const PanelContent&, const core::Recent&, float limit,
                              PanelScroll& scroll) -> std::optional<PanelLayout> {
                         // Recorded by value before the scroll state is changed below, so the
                         // entry holds what the caller passed in.
                         panel_calls_.push_back({limit, scroll});
                         scroll.last_tab = 9;  // what a layout leaves behind
                         // A height of zero or less stands for a panel that cannot be laid out;
                         // the scroll state has been changed by then all the same.
                         if (panel_height_ <= 0) return std::nullopt;
                         // The grid takes what the limit leaves.
                         return PanelLayout{panel_scene_, 460,
                                            std::max(panel_height_ + limit - kPanelGridLimit, 1.0f), limit,
                                            least_grid_};
                       },
                       [this](WindowId) { ++warm_ups_; }};
  }

  ClickCallback recorder() {
    return std::make_shared<const std::function<void(const ui::ClickAction&)>>(
        [this](const ui::ClickAction& a) { clicks_.push_back(a); });
  }

  void show(const core::Suggestions& view, ui::PixelRect caret = {100, 200, 102, 220},
            std::string_view style = "guided", const PanelContent* strip = nullptr) {
    popups_.show_candidates(view, strip, caret, 18, "light", style, "navy", recorder());
  }
  WindowId candidate_window() const { return ws_.window_of(Popup::kCandidates); }
  const HeadlessWindowSystem::Window& on_screen() const { return *ws_.window(candidate_window()); }
  // Borrows a window's state for writing and keeps the borrow in the fixture until give_back().
  // The earlier borrow goes first, since a second one on the same slot would find it in use. The
  // reference must not be used after give_back() or the next record().
  CandidateWindow& record(Popup popup = Popup::kCandidates) {
    borrowed_.reset();
    auto borrow = popups_.slot(popup).write();
    if (!borrow) {
      ADD_FAILURE() << "the window's state is not there";
      // There is no window to return a reference to, so the test cannot go on from here.
      std::abort();
    }
    borrowed_.emplace(std::move(*borrow));
    return **borrowed_;
  }
  void give_back() { borrowed_.reset(); }
  void hide_panel_now() {
    CandidateWindow& p = record(Popup::kPanel);
    popups_.hide_window_now(p);
    give_back();
  }

  // Opens the panel on a stand-in layout, below a caret at `anchor`.
  CandidateWindow& open_panel(ui::PixelRect anchor, std::uint8_t tab = 0,
                              ui::PixelRect work_area = {0, 0, 1920, 1040}, float scale = 1) {
    // Sets up by hand what showing the strip would provide (content, anchor, work area, scale),
    // then has the panel laid out and placed. The borrow is still held on return: the caller gives
    // it back before it sends the panel any message.
    popups_.create_window(Popup::kPanel);
    CandidateWindow& p = record(Popup::kPanel);
    p.content = PanelContent{};
    p.content->tab = tab;
    p.anim.anchor = anchor;
    p.anim.work_area = work_area;
    p.anim.scale = scale;
    popups_.refresh_extras_panel(p, core::monotonic_seconds(clock_.now()), true);
    return p;
  }

  core::testing::FakeMonotonicClock clock_, stopwatch_;
  HeadlessWindowSystem ws_{clock_};
  ui::FakeTextEngine text_;
  ui::testing::TableGlyphSource glyphs_;
  std::vector<ui::ClickAction> clicks_;
  std::vector<PanelCall> panel_calls_;
  float panel_height_ = 200;
  float least_grid_ = 60;
  ui::Scene panel_scene_;
  int warm_ups_ = 0;
  // Declared after the clocks, the window system, the text engine and the glyphs, because its
  // config keeps references to them and they have to outlive it.
  PopupWindows popups_{config(stopwatch_)};
  // Last, so it is destroyed first: a borrow left open by a test ends before popups_ goes and
  // needs the state itself.
  std::optional<ui::StateGuard<CandidateWindow>::Writing> borrowed_;
};

TEST_F(PopupTest, ShowsBelowTheCaretWithTheTextColumnOnIt) {
  show(list("ami", {"আমি"}));
  const auto& w = on_screen();
  EXPECT_TRUE(w.shown);
  // Across, the text column sits 89.8 DIPs into the window, so 100 - 89.8 = 10.2 gives 10. Down,
  // 220 - 8 = 212.
  EXPECT_EQ(w.position, (ui::PixelPoint{10, 212}));  // 8 DIPs above the caret's bottom
  EXPECT_EQ(w.timer_ms, kAnimatingMs);
  // 171.8 DIPs of content and a 14 DIP margin on both sides make 199.8, rounded up to 200 pixels.
  EXPECT_EQ(w.frame.width, std::uint32_t(std::ceil(171.8 + 28)));
  EXPECT_EQ(w.title, "আমি");
  EXPECT_EQ(ws_.module_holds(), 1);
  CandidateWindow& r = record();
  EXPECT_NEAR(r.anim.text_column_offset, 89.8, 1e-4);
  EXPECT_TRUE(r.anim.below);
  EXPECT_FLOAT_EQ(r.anim.scale, 1);
}

TEST_F(PopupTest, ScaleFromTheWindowsMonitor) {
  // 144 DPI against the usual 96 gives the scale of 1.5.
  ws_.set_monitors({{{0, 0, 3000, 2000}, {0, 0, 3000, 1950}, 144}});
  show(list("ami", {"আমি"}), {300, 300, 303, 330});
  EXPECT_FLOAT_EQ(record().anim.scale, 1.5f);
  // 30 pixels are 20 DIPs: v = 6, the edge 8 DIPs (12 pixels) inside.
  EXPECT_EQ(on_screen().position.y, 330 - 12);
  // The text column's offset is in DIPs and is scaled before it is taken off: 300 - 134.7 = 165.3,
  // so 165.
  EXPECT_EQ(on_screen().position.x, std::lround(300 - 89.8 * 1.5));
}

TEST_F(PopupTest, GoesAboveNearTheBottomAndSticksThere) {
  show(list("ami", {"আমি", "আমার"}), {100, 1000, 102, 1020});
  EXPECT_FALSE(record().anim.below);
  const auto& w = on_screen();
  // Above the caret it is the lower edge that is held, 8 pixels past the caret's top, so the
  // position depends on the frame's height.
  EXPECT_EQ(w.position.y + std::int32_t(w.frame.height), 1000 + 8);
  give_back();
  ws_.advance_to(1);
  show(list("ami", {"আমি", "আমার"}), {100, 500, 102, 520});  // fits below, stays above
  EXPECT_FALSE(record().anim.below);
}

TEST_F(PopupTest, TitleOnlyWhenTheTextsChange) {
  show(list("ami", {"আমি", "আমার"}));
  EXPECT_EQ(on_screen().title, "আমি\nআমার");
  // The list differs but its texts do not, so the title is not set a second time.
  show(list("amii", {"আমি", "আমার"}, 1));
  EXPECT_EQ(on_screen().title_sets, 1);
  show(list("amr", {"আমার"}));
  EXPECT_EQ(on_screen().title_sets, 2);
  show(list("", {}));
  EXPECT_EQ(on_screen().title, "");
}

TEST_F(PopupTest, TimerFollowsWhatMoves) {
  show(list("ami", {"আমি"}));
  EXPECT_EQ(on_screen().timer_ms, kAnimatingMs);
  ws_.advance_to(0.2);
  EXPECT_EQ(on_screen().timer_ms, kAnimatingMs);
  // The entrance is still moving at 0.2 s and has come to rest by 0.5 s, where the timer changes
  // to the slower pace.
  ws_.advance_to(0.5);
  EXPECT_EQ(on_screen().timer_ms, kSlowMs);  // the crown keeps moving
  const int presents = on_screen().presents;
  ws_.advance_to(0.6);
  EXPECT_GT(on_screen().presents, presents);
}

TEST_F(PopupTest, SlowPaintsSlowTheAnimation) {
  core::testing::FakeMonotonicClock slow;  // each reading is 8 ms after the last: every full paint looks slow
  slow.step_every_reading(std::chrono::milliseconds(8));
  // The fixture's own popups_ has made no window in this test, so the window looked up below
  // belongs to this object.
  PopupWindows popups(config(slow));
  popups.show_candidates(list("ami", {"আমি"}), nullptr, {100, 200, 102, 220}, 18, "dark", "cards", "",
                         recorder());
  const WindowId id = ws_.window_of(Popup::kCandidates);
  // The first show starts at the full pace even though its paint looked slow; the slower pace
  // comes with the timer steps that follow. With a stopwatch that stands still the window is still
  // at the full pace at 0.2 s.
  EXPECT_EQ(ws_.window(id)->timer_ms, kAnimatingMs);
  ws_.advance_to(0.05);
  EXPECT_EQ(ws_.window(id)->timer_ms, kSlowMs);
}

TEST(TimerIntervalTest, IdleWindows) {
  using ui::testing::image_item;
  using ui::testing::item;
  using ui::testing::mascot_item;
  // Puts the items into a bare window at time 0 and asks which interval it wants at `at`, 5 s by
  // default, long after the entrance has ended.
  const auto idle = [](std::vector<ui::SceneItem> items, double at = 5) {
    ui::AnimatedWindow w;
    ui::update_scene(w, ui::Scene{std::move(items), std::nullopt}, 100, 100, 0, true, false);
    return wanted_timer_interval(w, at);
  };
  // The picture spans y 100 to 150 and its clip ends at 80, so no part of it shows. Moved up to 60
  // below, its top 20 DIPs show and it needs its timer again.
  ui::SceneItem clipped = image_item("g", "gif-x.gif", {0, 100, 50, 50});
  clipped.clip = ui::RectF{0, 0, 100, 80};
  ui::SceneItem peeking = clipped;
  peeking.rect.y = 60;
  EXPECT_EQ(idle({item("a", {0, 0, 10, 10})}), 0u);
  EXPECT_EQ(idle({item("a", {0, 0, 10, 10})}, 0.1), kAnimatingMs);
  EXPECT_EQ(idle({image_item("g", "gif-x.gif", {0, 0, 50, 50})}), kGifMs);
  EXPECT_EQ(idle({image_item("p", "sticker-x.png", {0, 0, 50, 50})}), 0u);
  EXPECT_EQ(idle({clipped}), 0u);  // scrolled out of view
  EXPECT_EQ(idle({peeking}), kGifMs);
  // With both on the window, the mascot's interval is the one that counts, not the GIF's.
  EXPECT_EQ(idle({image_item("g", "gif-x.gif", {0, 0, 50, 50}), mascot_item("m", {0, 0, 10, 10})}), kSlowMs);
  ui::AnimatedWindow empty;
  // A window that never got a scene wants no timer.
  EXPECT_EQ(wanted_timer_interval(empty, 5), 0u);
}

TEST_F(PopupTest, ClicksFromTheLastItemInsideTheClip) {
  using ui::testing::item;
  show(list("ami", {"আমি"}));
  CandidateWindow& w = record();
  ui::SceneItem under = item("under", {0, 0, 100, 100});
  under.action = {ui::ClickAction::kRow, 0, 1};
  ui::SceneItem over = item("over", {50, 50, 100, 100});
  over.action = {ui::ClickAction::kRow, 0, 2};
  // It lies over everything and comes last but carries no action, so the hit test has to pass it
  // by and not stop at it.
  ui::SceneItem dead = item("dead", {0, 0, 200, 200});
  ui::SceneItem clipped = item("clipped", {0, 0, 40, 40});
  clipped.action = {ui::ClickAction::kExtrasCell, 0, 7};
  clipped.clip = ui::RectF{0, 0, 40, 20};
  // Replaces the shown list with hand-placed items; 228 is 200 DIPs of content and the two 14 DIP
  // margins.
  popups_.update_window(w, ui::Scene{{under, over, clipped, dead}, std::nullopt}, 228, 228,
                        core::monotonic_seconds(clock_.now()), true, false);
  // on_click needs the state itself and would drop the click while it is borrowed here.
  give_back();
  ws_.advance_to(1);
  // Window pixels: the content starts 14 DIPs in from both edges.
  const auto click = [&](int x, int y) { popups_.on_click(Popup::kCandidates, {x + 14, y + 14}); };
  click(60, 60);   // both: the later wins
  click(10, 60);   // only the one under
  click(10, 10);   // the clipped cell
  click(10, 30);   // the cell outside its clip: the one under it
  click(180, 180); // nothing clickable
  // Five clicks but four callbacks: the one at (180, 180) meets only the item without an action.
  ASSERT_EQ(clicks_.size(), 4u);
  EXPECT_EQ(clicks_[0].index, 2u);
  EXPECT_EQ(clicks_[1].index, 1u);
  EXPECT_EQ(clicks_[2], (ui::ClickAction{ui::ClickAction::kExtrasCell, 0, 7}));
  EXPECT_EQ(clicks_[3].index, 1u);
}

TEST_F(PopupTest, ClicksByActionLandOnTheItemAndGoThroughTheHitTest) {
  using ui::testing::item;
  show(list("ami", {"আমি"}));
  CandidateWindow& w = record();
  ui::SceneItem row = item("row", {0, 0, 100, 100});
  row.action = {ui::ClickAction::kRow, 0, 1};
  ui::SceneItem cover = item("cover", {0, 0, 100, 60});  // over the row's centre
  cover.action = {ui::ClickAction::kRow, 0, 2};
  ui::SceneItem cell = item("cell", {0, 120, 40, 40});  // half out of its clip
  cell.action = {ui::ClickAction::kExtrasItem, 0, 7};
  // The cell spans y 120 to 160 and its clip starts at 140, so the lower 20 DIPs can still be
  // clicked.
  cell.clip = ui::RectF{0, 140, 200, 60};
  ui::SceneItem gone = item("gone", {0, 300, 40, 40});  // wholly out of it
  gone.action = {ui::ClickAction::kExtrasItem, 0, 8};
  gone.clip = ui::RectF{0, 0, 200, 200};
  popups_.update_window(w, ui::Scene{{row, cover, cell, gone}, std::nullopt}, 228, 400,
                        core::monotonic_seconds(clock_.now()), true, false);
  give_back();
  ws_.advance_to(1);
  EXPECT_TRUE(popups_.click_item({ui::ClickAction::kRow, 0, 2}));
  // Found by its action, the row is clicked at (50, 50), which the cover (y 0 to 60) also holds.
  // The call reports success, but the callback gets the cover's action.
  EXPECT_TRUE(popups_.click_item({ui::ClickAction::kRow, 0, 1}));  // its centre is under the cover
  EXPECT_TRUE(popups_.click_item({ui::ClickAction::kExtrasItem, 0, 7}));
  EXPECT_FALSE(popups_.click_item({ui::ClickAction::kExtrasItem, 0, 8}));
  EXPECT_FALSE(popups_.click_item({ui::ClickAction::kRow, 0, 5}));
  EXPECT_FALSE(popups_.click_item({ui::ClickAction::kExtrasCell, 0, 0}));  // no panel
  ASSERT_EQ(clicks_.size(), 3u);
  EXPECT_EQ(clicks_[0].index, 2u);
  EXPECT_EQ(clicks_[1].index, 2u);  // as a mouse there would
  EXPECT_EQ(clicks_[2].index, 7u);
  popups_.hide_candidates();
  // The fade has only begun, yet a window on its way out already counts as not shown.
  EXPECT_FALSE(popups_.click_item({ui::ClickAction::kRow, 0, 2}));
}

TEST_F(PopupTest, CallbackRunsAfterTheStateIsReleased) {
  show(list("ami", {"আমি", "আমার"}));
  ws_.advance_to(1);
  int calls = 0;
  // Put straight into the window's state, in place of the recorder, so that the callback can call
  // back into popups_.
  record().on_click = std::make_shared<const std::function<void(const ui::ClickAction&)>>(
      [&](const ui::ClickAction&) {
        popups_.hide_candidates();  // would be dropped if the state were still borrowed
        ++calls;
      });
  give_back();
  const std::int64_t centre = popups_.on_app(Popup::kCandidates, AppMessage::kRowCentre, 1);
  // -1 means there was no answer, and unpacking it would give a meaningless point.
  ASSERT_GE(centre, 0);
  // The answer packs window pixels: x in the low 16 bits, y in the next 16.
  popups_.on_click(Popup::kCandidates, {int(centre & 0xFFFF), int(centre >> 16)});
  EXPECT_EQ(calls, 1);
  // Shows that the hide inside the callback took effect; the count of calls alone would be 1 even
  // if it had been dropped.
  EXPECT_EQ(record().anim.phase, ui::Phase::kHiding);
  give_back();
  // A click while it fades reaches nobody: the callback went with the fade.
  popups_.on_click(Popup::kCandidates, {int(centre & 0xFFFF), int(centre >> 16)});
  EXPECT_EQ(calls, 1);
}

TEST_F(PopupTest, RowCentreQuery) {
  show(list("ami", {"আমি", "আমার"}));
  ws_.advance_to(1);
  // Row 1 of guided at 18: (65.8, 42.98, 96, 28.98), content at (14, 14).
  EXPECT_EQ(popups_.on_app(Popup::kCandidates, AppMessage::kRowCentre, 1),
            pack_point(65.8 + 48 + 14, 42.98 + 14.49 + 14));
  EXPECT_EQ(popups_.on_app(Popup::kCandidates, AppMessage::kRowCentre, 2), -1);
  // NaN counts as 0, so only y is left, in the upper half.
  EXPECT_EQ(pack_point(std::numeric_limits<double>::quiet_NaN(), 3), 3 << 16);
  // Each coordinate keeps its low 16 bits: 0x12345 becomes 0x2345 and 0x10002 becomes 0x0002, and
  // neither spills into the other.
  EXPECT_EQ(pack_point(0x12345, 0x10002), 0x00022345);
  // A huge value ends at the limit and does not wrap: the plain low 16 bits of 1e12 would be
  // 0x1000, not 0xFFFF.
  EXPECT_EQ(pack_point(1e12, 7), 0x0007FFFF);
  {
    // With the state in use the query answers -1 at once, though row 0 exists; it does not wait
    // for the borrow to end.
    auto busy = popups_.slot(Popup::kCandidates).write();
    EXPECT_EQ(popups_.on_app(Popup::kCandidates, AppMessage::kRowCentre, 0), -1);
  }
}

TEST_F(PopupTest, HideFadesOnceAndTheSecondHideKeepsTheStart) {
  EXPECT_FALSE(popups_.candidate_window_shown());
  show(list("ami", {"আমি"}));
  ws_.advance_to(1);
  EXPECT_TRUE(popups_.candidate_window_shown());
  popups_.hide_candidates();
  EXPECT_FALSE(popups_.candidate_window_shown());  // fading out
  EXPECT_EQ(on_screen().timer_ms, kAnimatingMs);
  ws_.advance_to(1.1);
  popups_.hide_candidates();
  // The second hide came at 1.1. Had it restarted the fade, the window would stay up until 1.26.
  EXPECT_DOUBLE_EQ(record().anim.hide_since, 1);
  give_back();
  // 0.15 s into a fade of 0.16 s: nearly transparent but still on screen. At 1.2 the fade is over,
  // and the timer, the module unit and the scene go with it.
  ws_.advance_to(1.15);
  EXPECT_TRUE(on_screen().shown);
  EXPECT_LT(on_screen().alpha, 255);
  ws_.advance_to(1.2);
  EXPECT_FALSE(on_screen().shown);
  EXPECT_EQ(on_screen().timer_ms, 0u);
  EXPECT_EQ(ws_.module_holds(), 0);
  EXPECT_FALSE(record().anim.scene);
  give_back();
  // The next show starts afresh, back in the slot's window.
  show(list("ami", {"আমি"}));
  EXPECT_TRUE(on_screen().shown);
  EXPECT_EQ(record().anim.show_start, core::monotonic_seconds(clock_.now()));
}

TEST_F(PopupTest, HideAllNowHidesAtOnce) {
  show(list("ami", {"আমি"}));
  open_panel({100, 300, 200, 340});
  // The panel's state has to be free, or hide_all_now() could not reach it.
  give_back();
  popups_.hide_all_now();
  EXPECT_FALSE(on_screen().shown);
  EXPECT_FALSE(ws_.window(ws_.window_of(Popup::kPanel))->shown);
  EXPECT_EQ(ws_.module_holds(), 0);
}

TEST_F(PopupTest, NoDrawingResourcesMeansNothingIsShown) {
  PopupConfig c = config(stopwatch_);
  c.make_renderer = [] { return std::unique_ptr<ui::Renderer>(); };
  PopupWindows popups(std::move(c));
  popups.show_candidates(list("ami", {"আমি"}), nullptr, {100, 200, 102, 220}, 18, "light", "", "",
                         recorder());
  const auto* w = ws_.window(ws_.window_of(Popup::kCandidates));
  // The window itself is made; without a renderer it is just never painted or shown.
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->shown);
  EXPECT_EQ(w->presents, 0);
}

TEST_F(PopupTest, NoWindowMeansNothingHappens) {
  ws_.fail_creation = true;
  show(list("ami", {"আমি"}));
  EXPECT_EQ(candidate_window(), kNoWindow);
  // The slot holds a state even though no window came of it, so the hide that follows runs on a
  // state without a window and must cope with that.
  EXPECT_FALSE(popups_.slot(Popup::kCandidates).empty());
  popups_.hide_candidates();
  EXPECT_EQ(ws_.module_holds(), 0);
}

// Lays out like the fake engine until told to fail.
class BreakableTextEngine final : public ui::TextEngine {
 public:
  // `broken` is read at each call, so a test can show one list properly and have the next one
  // fail.
  std::optional<ui::LaidOutText> layout(std::string_view text, const ui::Font& font) override {
    if (broken) return std::nullopt;
    return fake_.layout(text, font);
  }
  bool broken = false;

 private:
  ui::FakeTextEngine fake_;
};

TEST_F(PopupTest, AListThatCannotBeLaidOutLeavesWhatWasShown) {
  BreakableTextEngine text;
  PopupConfig c = config(stopwatch_);
  // Built member by member because the text engine is a reference in PopupConfig and cannot be
  // pointed elsewhere in a copy. The panel layout and the warm-up stay empty, which works as long
  // as no strip is shown: calling an empty std::function throws.
  PopupConfig broken_config{ws_, text, glyphs_, c.make_renderer, clock_, stopwatch_, "/nonexistent",
                            c.system_dark, {}, {}};
  PopupWindows popups(std::move(broken_config));
  const auto show_list = [&](std::vector<std::string> words) {
    popups.show_candidates(list("a", std::move(words)), nullptr, {100, 200, 102, 220}, 18, "light", "",
                           "", recorder());
  };
  show_list({"ক"});
  const WindowId id = ws_.window_of(Popup::kCandidates);
  ws_.advance_to(1);
  const int presents = ws_.window(id)->presents;
  text.broken = true;
  show_list({"খ", "গ"});
  EXPECT_EQ(ws_.window(id)->title, "ক");
  // The clock has not moved since the count was taken, so an extra paint could only come from the
  // failed show.
  EXPECT_EQ(ws_.window(id)->presents, presents);
  EXPECT_TRUE(ws_.window(id)->shown);
  {
    auto w = popups.slot(Popup::kCandidates).write();
    ASSERT_TRUE(w);
    // The old scene is kept as well, so later timer steps and clicks still match what is on
    // screen.
    EXPECT_TRUE(testing::find_item((*w)->anim.scene->items, "row:ক"));
  }
}

TEST_F(PopupTest, GoingAwayHidesAndGivesTheModuleBack) {
  {
    PopupWindows popups(config(stopwatch_));
    popups.show_candidates(list("a", {"ক"}), nullptr, {100, 200, 102, 220}, 18, "light", "", "", recorder());
    EXPECT_EQ(ws_.module_holds(), 1);
  }
  EXPECT_EQ(ws_.module_holds(), 0);
  // The window system still keeps its record of the window after its owner has gone, and no timer
  // may be left running on it.
  EXPECT_EQ(ws_.window(ws_.window_of(Popup::kCandidates))->timer_ms, 0u);
}

// A window made beside another of the process (another UI thread's) finds
// its buffers made, once the first has hidden: hiding makes spares of what
// the first show made anew. A window going away gives its own back instead.
TEST_F(PopupTest, AHiddenWindowLeavesSparesForAWindowBesideIt) {
  ui::ProcessDrawing drawing;
  PopupConfig c = config(stopwatch_);
  c.drawing = &drawing;
  const auto show_in = [&](PopupWindows& p) {
    p.show_candidates(list("ami", {"আমি", "আমরা"}), nullptr, {100, 200, 102, 220}, 18, "light", "guided", "",
                      recorder());
  };
  // Measured while a window is shown, this is the base amount; bytes kept beyond it are buffers
  // waiting for another window.
  size_t rows = 0;  // the blur's, given back after each blur
  {
    PopupWindows gone(c);
    show_in(gone);
    rows = drawing.kept_bytes();
    ASSERT_GT(rows, 0u);
  }
  PopupWindows first(c);
  show_in(first);
  EXPECT_EQ(drawing.kept_bytes(), rows);  // in what the one gone left, no more

  // A second store, so that buffers left in the first cannot be taken for spares. `first` goes on
  // using `drawing`, as it has its own copy of the config. Both stores are declared before the
  // windows that give buffers back to them and so outlive them.
  ui::ProcessDrawing fresh;
  c.drawing = &fresh;
  PopupWindows own(c);
  show_in(own);
  EXPECT_EQ(fresh.kept_bytes(), rows);
  own.hide_all_now();
  // What hiding added on top of the blur's rows.
  const size_t spares = fresh.kept_bytes() - rows;
  EXPECT_GT(spares, 0u);
  show_in(own);  // in its own buffers again
  EXPECT_EQ(fresh.kept_bytes(), rows + spares);
  PopupWindows beside(c);
  show_in(beside);
  // The new window took the spares, so just the blur's rows are left in the store.
  EXPECT_EQ(fresh.kept_bytes(), rows);
}

TEST_F(PopupTest, GlyphWarmUpOnceWithTheStrip) {
  const PanelContent strip;
  show(list("ami", {"আমি"}));
  // A show without the strip does not warm anything up, and it does not use up the one warm-up
  // either.
  EXPECT_EQ(warm_ups_, 0);
  show(list("ami", {"আমি"}), {100, 200, 102, 220}, "guided", &strip);
  show(list("ami", {"আমি"}), {100, 200, 102, 220}, "guided", &strip);
  EXPECT_EQ(warm_ups_, 1);
}

TEST_F(PopupTest, GlyphsReadyWakesOnlyAVisibleWindow) {
  popups_.on_app(Popup::kCandidates, AppMessage::kGlyphsReady, 0);  // no window yet
  show(list("ami", {"আমি"}));
  ws_.advance_to(2);
  popups_.hide_candidates();
  ws_.advance_to(3);
  popups_.on_app(Popup::kCandidates, AppMessage::kGlyphsReady, 0);
  // The fade ended at 2.16, so the message found a hidden window and must not have started its
  // timer again.
  EXPECT_EQ(on_screen().timer_ms, 0u);
  show(list("ami", {"আমি"}));
  ws_.advance_to(5);
  EXPECT_EQ(on_screen().timer_ms, kSlowMs);
  EXPECT_TRUE(record().anim.previous_idle);
  give_back();
  // Goes through the window system's queue, as a post from a background thread would. The borrow
  // was given back first, or the message would be dropped on delivery.
  ws_.post(candidate_window(), AppMessage::kGlyphsReady, 0);
  EXPECT_EQ(ws_.deliver_posts(), 1);
  EXPECT_EQ(on_screen().timer_ms, kAnimatingMs);
  // The idle mark has to go too, so that the next step paints the glyphs that have arrived.
  EXPECT_FALSE(record().anim.previous_idle);
}

TEST_F(PopupTest, PanelSideAndHeight) {
  // Room below: (1040 - 340) - 6 = 694; above: 300 - 6 = 294.
  CandidateWindow& p = open_panel({100, 300, 200, 340});
  EXPECT_TRUE(p.anim.below);
  ASSERT_EQ(panel_calls_.size(), 1u);
  EXPECT_EQ(panel_calls_[0].grid_limit, kPanelGridLimit);
  EXPECT_EQ(p.scroll.last_tab, 9);  // the layout's scroll state is kept
  give_back();

  // Near the bottom: 1040 - 1000 - 6 = 34 below, 950 - 6 = 944 above.
  panel_calls_.clear();
  CandidateWindow& q = open_panel({100, 950, 200, 1000});
  EXPECT_FALSE(q.anim.below);
  // 200 DIPs fit into the 944 above, so one layout is enough; a second is made only when neither
  // side has the room.
  EXPECT_EQ(panel_calls_.size(), 1u);
  give_back();

  // Fits nowhere: the larger room, laid out again from the scroll state as
  // it was, with the grid cut by what does not fit.
  panel_height_ = 700;
  panel_calls_.clear();
  CandidateWindow& r = open_panel({100, 400, 200, 420});  // 614 below, 394 above
  EXPECT_TRUE(r.anim.below);
  ASSERT_EQ(panel_calls_.size(), 2u);
  // The grid gives up the whole shortfall: 700 - 614 = 86 off its 240, which leaves 154.
  EXPECT_NEAR(panel_calls_[1].grid_limit, 614 - 700 + 240, 1e-3);
  EXPECT_EQ(panel_calls_[1].scroll.last_tab, 9);
  give_back();
}

// A laptop screen at 125 %: the candidate window of a word with its strip
// (323 DIPs of content) leaves about 140 DIPs on either side, less than the
// panel of the Stickers tab (316.6 DIPs with its 240 DIP grid, 194.6 with
// one row of 92 DIP cells).
TEST_F(PopupTest, PanelOnAShortScreenKeepsItsTabsAndARowOfCellsOnIt) {
  panel_height_ = 316.6f;
  least_grid_ = 118;
  const struct {
    int screen;
    bool below;
  } cases[] = {
      {768, false},  // 143.6 DIPs above, 135.6 below
      {800, true},   // 143.6 above, 161.2 below
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    panel_calls_.clear();
    // In DIPs there are 187 / 1.25 - 6 = 143.6 above. Below, 768 gives 177 / 1.25 - 6 = 135.6 and
    // 800 gives 209 / 1.25 - 6 = 161.2, so the larger room changes sides between the cases.
    CandidateWindow& p = open_panel({300, 187, 700, 591}, 1, {0, 0, 1366, c.screen}, 1.25f);
    EXPECT_EQ(p.anim.below, c.below);
    ASSERT_EQ(panel_calls_.size(), 2u);
    // The cut alone would leave 143.6 - 316.6 + 240 = 67 DIPs on the first screen and 84.6 on the
    // second. Both are under the least grid of 118, which therefore wins, even though the panel is
    // then taller than the room.
    EXPECT_FLOAT_EQ(panel_calls_[1].grid_limit, 118);  // one row, not a sliver
    // Copied while the state is borrowed, as `p` must not be used after give_back().
    const WindowId id = p.handle;
    give_back();
    // The content, 194.6 DIPs (243 pixels), lies on the screen: the tabs at
    // its top, the row and the key hint under them.
    const std::int32_t top = ws_.window(id)->position.y + 18;
    EXPECT_GE(top, 0);
    EXPECT_LE(top + 243, c.screen);
    // The next case starts from a hidden panel and not from one already placed on a side.
    hide_panel_now();
  }
}

TEST_F(PopupTest, PanelWithoutALayoutKeepsItsScroll) {
  panel_height_ = 0;
  CandidateWindow& p = open_panel({100, 300, 200, 340});
  EXPECT_EQ(p.scroll, PanelScroll{});
  EXPECT_FALSE(p.anim.visible);
}

TEST_F(PopupTest, WheelScrollsThePanelOnly) {
  open_panel({100, 300, 200, 340});
  give_back();
  panel_calls_.clear();
  EXPECT_TRUE(popups_.on_wheel(Popup::kPanel, -240));
  ASSERT_EQ(panel_calls_.size(), 1u);
  // A wheel notch is 120, so -240 is two notches towards the user, each worth 48 DIPs further
  // down.
  EXPECT_FLOAT_EQ(panel_calls_[0].scroll.offset, 96);
  EXPECT_FALSE(popups_.on_wheel(Popup::kCandidates, -120));
}

TEST_F(PopupTest, ClipboardReadyRefreshesOnlyTheClipboardTab) {
  open_panel({100, 300, 200, 340}, 1);
  give_back();
  panel_calls_.clear();
  popups_.on_app(Popup::kPanel, AppMessage::kClipboardReady, 0);
  EXPECT_TRUE(panel_calls_.empty());
  // The same message now finds the clipboard's tab open and lays the panel out once more.
  record(Popup::kPanel).content->tab = 4;
  give_back();
  popups_.on_app(Popup::kPanel, AppMessage::kClipboardReady, 0);
  EXPECT_EQ(panel_calls_.size(), 1u);
}

TEST_F(PopupTest, SectionJumpStaysInThePanel) {
  ui::SceneItem chip = ui::testing::item("t:m:2", {10, 10, 60, 22});
  chip.action = {ui::ClickAction::kJumpToSection, 0, 2};
  panel_scene_.items = {chip};
  CandidateWindow& p = open_panel({100, 300, 200, 340});
  // A recorder is in place, so the empty clicks_ at the end shows that the jump was kept inside
  // and not that nobody was listening.
  p.on_click = recorder();
  give_back();
  ws_.advance_to(1);
  panel_calls_.clear();
  popups_.on_click(Popup::kPanel, {30 + 14, 20 + 14});
  // The jump is handed to the layout as part of the scroll state, and a single new layout carries
  // it out.
  ASSERT_EQ(panel_calls_.size(), 1u);
  EXPECT_TRUE(panel_calls_[0].scroll.jump_pending);
  EXPECT_EQ(panel_calls_[0].scroll.jump_section, 2u);
  EXPECT_TRUE(clicks_.empty());
}

TEST_F(PopupTest, HidingThePanelDropsItsContent) {
  open_panel({100, 300, 200, 340});
  give_back();
  popups_.hide_extras_panel();
  // The content goes as the fade starts, not when it ends, so a refresh during the fade has
  // nothing to lay out and cannot bring the panel back.
  EXPECT_FALSE(record(Popup::kPanel).content);
  give_back();
  panel_calls_.clear();
  popups_.refresh_extras_panel(false);
  EXPECT_TRUE(panel_calls_.empty());
}

}  // namespace
}  // namespace kiv::candidate
