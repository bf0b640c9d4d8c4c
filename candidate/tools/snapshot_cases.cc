/*
 * Builds a fixed set of suggestion lists and shows them through the popup windows on a headless
 * screen, handing each settled picture to a callback. show_snapshots drives one Snapshots object,
 * which for each picture shows a popup, moves a fake clock forward, waits for glyphs, calls back
 * and hides the popup again. All screens share one WatchedGlyphs, so it is pointed at a screen
 * before that screen's windows are made and let go before the screen is destroyed. Keys that could
 * not be drawn gather under their picture's name and are returned at the end. style_scenes lays
 * out the same cases as text, without windows.
 */
#include "candidate/tools/snapshot_cases.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "candidate/src/extras_panel.h"
#include "candidate/src/scene_dump.h"
#include "candidate/src/strip.h"
#include "candidate/src/styles.h"
#include "core/src/extras/extras.h"

namespace kiv::candidate {

namespace {

core::Suggestions list(std::string roman, std::vector<std::string> candidates, size_t selected,
                       std::vector<size_t> not_standard = {}) {
  core::Suggestions view;
  view.roman = std::move(roman);
  view.candidates = std::move(candidates);
  view.selected_index = selected;
  view.not_standard = std::move(not_standard);
  return view;
}

// The extras the text service finds for a list, as it keeps them.
PanelContent extras_of(const core::Suggestions& view) {
  PanelContent content;
  content.key_text = view.roman;
  content.extras = core::emoji_for_words(view.roman, view.candidates);
  return content;
}

// Indexed by the style's place in kStyleNames, so the two arrays must stay the same length: style
// 4, "cards", gets "grape".
constexpr const char* kCrowns[] = {"navy", "sky", "leaf", "coral", "grape"};
// The position is the number put in content.tab; the text only names the picture, so tab 2 is
// saved as "gifs".
constexpr const char* kTabs[] = {"emoji", "stickers", "gifs", "kaomoji", "clipboard"};

// The windows' renderer thread as the pictures need it: each request is
// rendered at once and its window told through the screen, as the thread's
// notice would; what was asked for and not yet taken, and what failed, are
// kept for the picture being drawn.
class WatchedGlyphs final : public ui::GlyphSource {
 public:
  // The callback captures this object, so it must stay where it was made. It reads screen_ at each
  // notice, and with no screen the notice is dropped.
  explicit WatchedGlyphs(ui::GlyphRenderer& renderer)
      : inner_(renderer, [this](ui::Waiter waiter) {
          if (screen_) screen_->post(waiter, AppMessage::kGlyphsReady, 0);
        }) {}

  void watch(HeadlessWindowSystem* screen) { screen_ = screen; }
  bool pending() const { return !pending_.empty(); }

  // Any result ends the wait for its key and size, a failed one too, so a broken picture does not
  // hold up the settling. No result leaves the entry pending.
  std::optional<ui::GlyphResult> take(std::string_view key, std::uint32_t size) override {
    std::optional<ui::GlyphResult> result = inner_.take(key, size);
    if (result) {
      pending_.erase({std::string(key), size});
      if (result->failed()) missing_.push_back(std::string(key));
    }
    return result;
  }
  void request(std::string_view key, std::uint32_t size, ui::Waiter waiter) override {
    // A set, so asking again for the same key and size before it is taken counts once.
    pending_.insert({std::string(key), size});
    inner_.request(key, size, waiter);
  }

  // What failed, and what was asked for and never taken, since the last
  // call; the keys of the picture just drawn.
  std::vector<std::string> take_missing() {
    std::vector<std::string> missing = std::move(missing_);
    for (const auto& [key, size] : pending_) missing.push_back(key + " (never drawn)");
    // A moved-from vector is not sure to be empty, so it is cleared explicitly. Clearing pending_
    // keeps an untaken key from being charged to the next picture.
    missing_.clear();
    pending_.clear();
    return missing;
  }

 private:
  ui::SyncGlyphSource inner_;
  HeadlessWindowSystem* screen_ = nullptr;
  std::set<std::pair<std::string, std::uint32_t>> pending_;
  std::vector<std::string> missing_;
};

// A 1920 x 1080 screen at `scale` whose work area leaves a taskbar, and its
// clock: the pictures' time runs on it, ten seconds a picture.
struct Screen {
  explicit Screen(float scale) {
    const auto px = [scale](std::int32_t v) { return std::int32_t(v * scale); };
    windows.set_monitors({{{0, 0, px(1920), px(1080)}, {0, 0, px(1920), px(1040)}, std::uint32_t(96 * scale)}});
  }
  // Takes an absolute time, not a step. The clock is set first, so whatever runs in advance_to
  // already reads the new time.
  void run_to(double seconds) {
    t = seconds;
    clock.set_seconds(t);
    windows.advance_to(t);
  }
  // Declared before windows, which is constructed from it; members are made in this order.
  core::testing::FakeMonotonicClock clock;
  HeadlessWindowSystem windows{clock};
  core::SystemMonotonicClock stopwatch;
  double t = 0;
};

// How long the notices may take: the windows repaint at their next timer
// step, and a picture asked for in that paint comes one round later.
constexpr int kSettleRounds = 20;
// Twenty rounds of 0.25 are at most 5 seconds. The panels start settling at 4 seconds and so end
// by 9, before the run to 10 that closes each picture; a longer wait would make that run go
// backwards.
constexpr double kSettleStep = 0.25;

// Keeps references to the drawing, the folder and the callback, so all three must outlive it.
class Snapshots {
 public:
  Snapshots(const SnapshotDrawing& drawing, const std::filesystem::path& install_dir,
            const std::function<void(const SnapshotShown&)>& shown)
      : drawing_(drawing), install_dir_(install_dir), shown_(shown), glyphs_(drawing.glyphs) {}

  void candidate_windows(float scale);
  void panels(float scale);
  std::vector<std::string> missing() { return std::move(missing_); }

 private:
  // Also points the glyph notices at this screen, so it has to be called for the screen whose
  // windows are about to be made.
  PopupConfig config(Screen& screen) {
    glyphs_.watch(&screen.windows);
    return PopupConfig{screen.windows, drawing_.text, glyphs_, drawing_.make_renderer, screen.clock,
                       screen.stopwatch, install_dir_, [] { return false; },
                       extras_panel_layouter(nullptr, install_dir_), {}, drawing_.process};
  }
  // Until the windows have taken every emoji and picture they asked for,
  // then the picture.
  void settle_and_show(Screen& screen, PopupWindows& popups, Popup popup, const std::string& name) {
    // A paint during a round may ask for more glyphs, which makes pending() true again, so the
    // loop checks before each round. If the rounds run out, the picture is shown anyway and the
    // leftovers are listed as never drawn.
    for (int i = 0; i < kSettleRounds && glyphs_.pending(); ++i) screen.run_to(screen.t + kSettleStep);
    shown_({name, popups, popup, screen.windows});
    for (const std::string& key : glyphs_.take_missing()) missing_.push_back(name + ": " + key);
  }

  const SnapshotDrawing& drawing_;
  const std::filesystem::path& install_dir_;
  const std::function<void(const SnapshotShown&)>& shown_;
  WatchedGlyphs glyphs_;
  std::vector<std::string> missing_;
};

// Five styles, two themes and five cases make 50 pictures for each scale, all shown by the same
// PopupWindows.
void Snapshots::candidate_windows(float scale) {
  Screen screen(scale);
  const auto px = [scale](std::int32_t v) { return std::int32_t(v * scale); };
  PopupWindows popups(config(screen));
  for (size_t style = 0; style < std::size(kStyleNames); ++style) {
    for (const bool dark : {false, true}) {
      for (const SnapshotCase& c : snapshot_cases()) {
        const double start = screen.t;
        const ui::PixelRect caret{px(c.caret.left), px(c.caret.top), px(c.caret.right), px(c.caret.bottom)};
        // A case without a strip passes null. The pointers into the case stay valid because the
        // loop keeps the vector alive until it ends.
        popups.show_candidates(c.view, c.strip ? &*c.strip : nullptr, caret, 18, dark ? "dark" : "light",
                               kStyleNames[style], kCrowns[style], nullptr);
        // Past every entrance: the frame a person looks at.
        screen.run_to(start + 2);
        char name[96];
        std::snprintf(name, sizeof name, "%s-%s-%s@%.0fx.png", kStyleNames[style], dark ? "dark" : "light",
                      c.name.c_str(), double(scale));
        settle_and_show(screen, popups, Popup::kCandidates, name);
        popups.hide_all_now();
        // Each picture starts a full ten seconds after the last, with the popups already hidden.
        screen.run_to(start + 10);
      }
    }
  }
  // The screen is local and glyphs_ outlives it, so a later notice must not reach it.
  glyphs_.watch(nullptr);
}

// The extras panel beside a guided list.
void Snapshots::panels(float scale) {
  Screen screen(scale);
  const auto px = [scale](std::int32_t v) { return std::int32_t(v * scale); };
  PopupWindows popups(config(screen));
  const core::Suggestions view = list("valobasi", {"ভালোবাসি", "ভালবাসি", "ভালবাসা"}, 0);
  PanelContent content = extras_of(view);
  const core::Recent recent;
  for (const bool dark : {false, true}) {
    for (std::uint8_t tab = 0; tab < std::size(kTabs); ++tab) {
      const double start = screen.t;
      // Only the tab changes between pictures; the list and its extras are found once.
      content.tab = tab;
      popups.show_candidates(view, &content, {px(200), px(200), px(202), px(222)}, 18, dark ? "dark" : "light",
                             "guided", "", nullptr);
      screen.run_to(start + 2);
      // The panel opens two seconds after its list and gets two seconds of its own before settling
      // starts.
      show_extras_panel(popups, content, recent, dark, nullptr, nullptr);
      screen.run_to(start + 4);
      char name[96];
      std::snprintf(name, sizeof name, "panel-%s-%s@%.0fx.png", kTabs[tab], dark ? "dark" : "light", double(scale));
      settle_and_show(screen, popups, Popup::kPanel, name);
      popups.hide_all_now();
      screen.run_to(start + 10);
    }
  }
  glyphs_.watch(nullptr);
}

}  // namespace

// No strip and an empty PanelContent are different cases: the first reaches the window as null,
// the second as content with nothing in it. "above" repeats "strip" with the caret's bottom at
// 1012, which leaves 28 pixels of the work area below it. Its flag is set by hand because
// style_scenes has no screen to work out the side from.
std::vector<SnapshotCase> snapshot_cases() {
  const core::Suggestions valobasi =
      list("valobasi", {"ভালোবাসি", "ভালবাসি", "ভালোবাসা", "ভালোবাসে"}, 0, {1});
  const PanelContent love = extras_of(valobasi);
  return {
      {"plain", list("ami", {"আমি", "আমার", "আমায়", "আমরা", "আমাদের"}, 1), std::nullopt,
       {400, 300, 402, 322}, false},
      {"strip", valobasi, love, {400, 300, 402, 322}, false},
      {"above", valobasi, love, {400, 990, 402, 1012}, true},
      {"next-word", list("next word · Tab", {"ভাত", "বাংলায়", "তোমাকে", "খুব", "আজ"}, kNoSelection),
       PanelContent{}, {400, 300, 402, 322}, false},
      {"dictation",
       list("Local dictation · click mic to stop",
            {"Insert: আমি বাংলায় গান গাই", "Original: ami banglay gan gai", "Start new dictation"}, 0),
       PanelContent{}, {400, 300, 402, 322}, false},
  };
}

std::string style_scenes(ui::Canvas& canvas, StyleTag style) {
  ArtShelf no_art("/nonexistent");
  std::string out;
  for (const SnapshotCase& c : snapshot_cases()) {
    const StyleInputs in{style, false, "", &c.view, 18, c.strip ? &*c.strip : nullptr, c.above};
    out += "== " + c.name + "\n";
    auto layout = build_style(canvas, in, no_art);
    // A layout that fails becomes a line of the text, so the other cases are still written and a
    // comparison shows which one failed.
    out += layout ? dump_layout(*layout) : "failed: " + layout.error().detail + "\n";
  }
  return out;
}

ui::ImageFrame coarse_picture(const ui::ImageFrame& frame, std::string_view name) {
  const std::uint32_t block = name.find("@2x") != std::string_view::npos ? 8 : 4;
  ui::ImageFrame coarse;
  // Rounded up so a partial last block gets a pixel: a width of 10 with blocks of 4 gives 3, the
  // last covering 2 columns.
  coarse.width = (frame.width + block - 1) / block;
  coarse.height = (frame.height + block - 1) / block;
  coarse.pixels.assign(size_t(coarse.width) * coarse.height * 4, 0);
  for (std::uint32_t by = 0; by < coarse.height; ++by) {
    for (std::uint32_t bx = 0; bx < coarse.width; ++bx) {
      std::uint32_t sums[4] = {0, 0, 0, 0}, count = 0;
      for (std::uint32_t y = by * block; y < std::min(frame.height, (by + 1) * block); ++y) {
        for (std::uint32_t x = bx * block; x < std::min(frame.width, (bx + 1) * block); ++x) {
          const std::uint8_t* p = frame.pixels.data() + (size_t(y) * frame.width + x) * 4;
          for (int c = 0; c < 4; ++c) sums[c] += p[c];
          ++count;
        }
      }
      std::uint8_t* out = coarse.pixels.data() + (size_t(by) * coarse.width + bx) * 4;
      // Adding half the count rounds to the nearest level: a sum of 1018 over 16 pixels gives 64,
      // where plain division gives 63. The count is at least 1, since every block covers some of
      // the frame.
      for (int c = 0; c < 4; ++c) out[c] = std::uint8_t((sums[c] + count / 2) / count);
    }
  }
  return coarse;
}

std::vector<std::string> show_snapshots(const SnapshotDrawing& drawing, const std::filesystem::path& install_dir,
                                        const std::function<void(const SnapshotShown&)>& shown) {
  Snapshots snapshots(drawing, install_dir, shown);
  // One object takes both scales and both kinds, 100 candidate pictures and then 20 panels, so the
  // failures end up in one list.
  for (const float scale : {1.0f, 2.0f}) snapshots.candidate_windows(scale);
  for (const float scale : {1.0f, 2.0f}) snapshots.panels(scale);
  return snapshots.missing();
}

}  // namespace kiv::candidate
