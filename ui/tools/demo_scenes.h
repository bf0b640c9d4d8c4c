// Scenes for kiv-draw and the drawing benchmark: a candidate list laid out
// the way the default candidate style does, and stills painted through the
// whole paint path (static pass, software pass, shadow) of a window.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "ui/src/animated_window.h"
#include "ui/src/canvas.h"
#include "ui/src/palette.h"
#include "ui/src/presenter.h"
#include "ui/src/scene.h"

namespace kiv::ui::demo {

struct Layout {
  Scene scene;
  SizeF content;  // without the window's margins
};

// Numbered rows of Bangla words in a callout bubble with the crown beside
// it, the roman input under the rows and the highlight on `selected`; the
// words whose indices are in `struck` are drawn struck.
Layout candidate_list(Canvas& canvas, const Palette& palette, const std::string& roman,
                      std::span<const std::string> words, size_t selected, float font_size,
                      const Color& crown, std::span<const size_t> struck = {});

// A layout of single items placed by the caller.
Layout items(std::vector<SceneItem> items, SizeF content);

// Shows the layout in a fresh window at time 0 and paints the still at
// time 10, when every transition has ended.
ImageFrame paint_still(Canvas& canvas, const Layout& layout, float scale, bool dark);

// Makes `w` show the layout afresh at `now`, for a window of scale `scale`.
void show(AnimatedWindow& w, const Layout& layout, float scale, bool dark, double now);

}  // namespace kiv::ui::demo
