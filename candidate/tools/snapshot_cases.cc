#include "candidate/tools/snapshot_cases.h"

#include "candidate/src/scene_dump.h"
#include "candidate/src/strip.h"
#include "candidate/src/styles.h"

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

}  // namespace

std::vector<SnapshotCase> snapshot_cases() {
  PanelContent love;
  love.key_text = "valobasi";
  love.extras.emoji = {"❤️", "😍", "🥰"};
  love.extras.stickers = {"love"};
  love.extras.word = "ভালোবাসি";
  const core::Suggestions valobasi =
      list("valobasi", {"ভালোবাসি", "ভালবাসি", "ভালোবাসা", "ভালোবাসে"}, 0, {1});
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
    out += layout ? dump_layout(*layout) : "failed: " + layout.error().detail + "\n";
  }
  return out;
}

}  // namespace kiv::candidate
