/*
 * Turns a laid-out scene into plain text, so that two layouts can be compared as strings.
 * dump_layout walks the items in vector order, so the text changes with insertion order even when
 * the rectangles stay the same. The helpers hold no state.
 */
#include "candidate/src/scene_dump.h"

#include <cstdio>

namespace kiv::candidate {

namespace {

// Two decimals hide float noise: 12.3412 and 12.34 both give "12.34". A number too long for the
// buffer is cut short by snprintf, not written past its end.
std::string number(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", double(v));
  return buffer;
}

std::string rect_text(const ui::RectF& r) {
  return "(" + number(r.x) + ", " + number(r.y) + ", " + number(r.w) + ", " + number(r.h) + ")";
}

std::string action_text(const ui::ClickAction& a) {
  switch (a.tag) {
    case ui::ClickAction::kToggleDictation: return "dictation";
    case ui::ClickAction::kRow: return "row " + std::to_string(a.index);
    case ui::ClickAction::kExtrasItem: return "item " + std::to_string(a.index);
    case ui::ClickAction::kExtrasTab: return "tab " + std::to_string(a.small);
    case ui::ClickAction::kExtrasCell: return "cell " + std::to_string(a.index);
    case ui::ClickAction::kJumpToSection: return "section " + std::to_string(a.index);
    // Also takes a tag with no case above, so a new action prints as "none" until it gets one.
    default: return "none";
  }
}

std::string outline_text(const ui::ShapeOutline& o) {
  switch (o.kind) {
    case ui::ShapeOutline::kPill: return "pill";
    case ui::ShapeOutline::kCallout: return "callout";
    default: return "rounded " + number(o.a);
  }
}

}  // namespace

std::string dump_layout(const CandidateLayout& layout) {
  std::string out;
  for (const ui::SceneItem& item : layout.scene.items) {
    out += item.key + "  " + rect_text(item.rect) + "  layer " + std::to_string(item.layer) + "  " +
           action_text(item.action) + (item.selected ? "  selected" : "") + "\n";
  }
  if (const auto& h = layout.scene.highlight) {
    out += "highlight " + h->key + "  " + outline_text(h->outline) + "\n";
  } else {
    out += "no highlight\n";
  }
  out += "size " + number(layout.width) + " x " + number(layout.height) + "\n";
  return out;
}

}  // namespace kiv::candidate
