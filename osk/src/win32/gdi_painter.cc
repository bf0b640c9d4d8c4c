/*
 * Draws a paint plan with GDI into the given device context, one command after another.
 * PaintObjects makes brushes, pens and fonts on first use, returns the same handle for an equal
 * request and owns them until draw_plan ends. Commands select what they need without restoring it;
 * the destructor puts back what the context held at first, and only then are the created objects
 * deleted. The text colour and background mode stay changed on the context.
 */
#include "osk/src/win32/gdi_painter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/src/base/win32/wide.h"

namespace kiv::osk {

namespace {

// DT_NOPREFIX draws an ampersand as itself; otherwise it would vanish and underline the next
// character.
constexpr UINT kHeaderFormat = DT_SINGLELINE | DT_NOPREFIX;                     // 0x820
// DT_VCENTER takes effect only together with DT_SINGLELINE.
constexpr UINT kLabelFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;  // 0x825

struct GdiRelease {
  void operator()(HGDIOBJ object) const {
    if (object != nullptr) DeleteObject(object);
  }
};
using GdiObject = std::unique_ptr<std::remove_pointer_t<HGDIOBJ>, GdiRelease>;

// The plan's colours are whole 8-bit channels (ui::rgb_hex), so rounding
// gives them back exactly.
BYTE channel(float v) { return static_cast<BYTE>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

COLORREF colour(const ui::Color& c) { return RGB(channel(c.r), channel(c.g), channel(c.b)); }

RECT rect_of(const ui::PixelRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// The objects of one paint. Every selection is undone in the destructor,
// before the objects go.
class PaintObjects {
 public:
  explicit PaintObjects(HDC dc) : dc_(dc) {}
  // GDI does not delete a pen or brush that is still selected, so it would leak without this step.
  // A null slot means that nothing of that kind was selected.
  ~PaintObjects() {
    if (old_pen_ != nullptr) SelectObject(dc_, old_pen_);
    if (old_brush_ != nullptr) SelectObject(dc_, old_brush_);
    if (old_font_ != nullptr) SelectObject(dc_, old_font_);
  }
  PaintObjects(const PaintObjects&) = delete;
  PaintObjects& operator=(const PaintObjects&) = delete;

  // The caller borrows the handle and must not delete it. It stays valid when the vector grows,
  // since moving the owner does not change the handle.
  HBRUSH brush(const ui::Color& c) {
    for (const auto& [k, b] : brushes_) {
      if (k == c) return static_cast<HBRUSH>(b.get());
    }
    brushes_.emplace_back(c, GdiObject(CreateSolidBrush(colour(c))));
    return static_cast<HBRUSH>(brushes_.back().second.get());
  }

  // Colour and width together form the key: one colour at widths 1 and 2 makes two pens.
  HPEN pen(const ui::Color& c, int width) {
    for (const auto& [k, p] : pens_) {
      if (k.first == c && k.second == width) return static_cast<HPEN>(p.get());
    }
    pens_.emplace_back(std::make_pair(c, width), GdiObject(CreatePen(PS_SOLID, width, colour(c))));
    return static_cast<HPEN>(pens_.back().second.get());
  }

  // A negative height asks for the character height, the plan's size.
  HFONT font(const ui::Font& f) {
    for (const auto& [k, h] : fonts_) {
      if (k == f) return static_cast<HFONT>(h.get());
    }
    const std::wstring face = core::wide(f.family);
    // A size of 21 becomes -21. Clamping at 0 first keeps a negative size from turning into a
    // positive height, which GDI reads as the cell height, and keeps the negation from
    // overflowing.
    const int height = -std::max(0, ui::saturate_i32(f.size));
    fonts_.emplace_back(f, GdiObject(CreateFontW(height, 0, 0, 0, f.weight, FALSE, FALSE, FALSE,
                                                 DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                                 CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, 0,
                                                 face.c_str())));
    return static_cast<HFONT>(fonts_.back().second.get());
  }

  void select_pen(HPEN p) { remember(old_pen_, SelectObject(dc_, p)); }
  void select_brush(HBRUSH b) { remember(old_brush_, SelectObject(dc_, b)); }
  void select_font(HFONT f) { remember(old_font_, SelectObject(dc_, f)); }

 private:
  // Only the first displaced object belongs to the context. When font A is selected and then B,
  // the second call displaces A, which is owned here and must not be restored.
  static void remember(HGDIOBJ& slot, HGDIOBJ displaced) {
    if (slot == nullptr) slot = displaced;
  }

  HDC dc_;
  // Deleted with the members, after the destructor's body has put the
  // displaced objects back.
  std::vector<std::pair<ui::Color, GdiObject>> brushes_;
  std::vector<std::pair<std::pair<ui::Color, int>, GdiObject>> pens_;
  std::vector<std::pair<ui::Font, GdiObject>> fonts_;
  HGDIOBJ old_pen_ = nullptr;
  HGDIOBJ old_brush_ = nullptr;
  HGDIOBJ old_font_ = nullptr;
};

}  // namespace

void draw_plan(HDC dc, const PaintPlan& plan) {
  // Without this, each text would paint a box in the background colour over the key's face.
  SetBkMode(dc, TRANSPARENT);
  // Declared outside the loop, so keys that look alike share their objects across the whole plan.
  PaintObjects objects(dc);
  for (const PaintCommand& command : plan) {
    std::visit(
        [&](const auto& c) {
          using C = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<C, FillRect>) {
            // The plan's commands share their names with GDI functions, so the calls are qualified
            // with the global scope. This one takes its brush as an argument and needs no
            // selection.
            const RECT r = rect_of(c.rect);
            ::FillRect(dc, &r, objects.brush(c.color));
          } else if constexpr (std::is_same_v<C, RoundRect>) {
            // GDI's RoundRect outlines with the selected pen and fills with the selected brush, so
            // both must be in place before the call.
            objects.select_pen(objects.pen(c.outline, c.outline_width));
            objects.select_brush(objects.brush(c.face));
            ::RoundRect(dc, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, c.corner, c.corner);
          } else if constexpr (std::is_same_v<C, DrawText>) {
            objects.select_font(objects.font(c.font));
            SetTextColor(dc, colour(c.color));
            // This leaves only the lambda; the loop goes on with the next command.
            if (c.text.empty()) return;
            const std::wstring text = core::wide(c.text);
            // A local copy, because DrawTextW takes a rectangle it may change. It also clips the
            // text to it, as DT_NOCLIP is not set.
            RECT r = rect_of(c.rect);
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                      c.placement == TextPlacement::kCentred ? kLabelFormat : kHeaderFormat);
          } else {
            static_assert(sizeof(C) == 0, "every command is drawn");
          }
        },
        command);
  }
}

}  // namespace kiv::osk
