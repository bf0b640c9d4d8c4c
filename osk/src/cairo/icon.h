// The on-screen keyboard's program icon, drawn here rather than kept as a
// picture: a small board of keys with a Bangla letter on the front key, in
// the board's own colours, at the seven sizes a Windows icon carries, drawn
// with ui's renderer and put together as one .ico file of PNG images. The
// Windows build embeds the file as icon resource 1.
#pragma once

#include <array>
#include <string>

#include "core/src/base/result.h"
#include "ui/src/renderer.h"
#include "ui/src/text_engine.h"

namespace kiv::osk {

inline constexpr std::array<int, 7> kIconSizes{16, 20, 24, 32, 48, 64, 256};

// Draws the icon into the renderer's frame of `size` pixels square, begun
// at scale 1; the letter (from 24 pixels up) with `text`.
void draw_icon(ui::Renderer& renderer, ui::TextEngine& text, int size);

// The icon at `size` pixels square, as PNG bytes (32 bits per pixel).
core::Result<std::string> icon_png(ui::TextEngine& text, int size);

// An .ico file holding every size of kIconSizes as a PNG image.
core::Result<std::string> icon_file(ui::TextEngine& text);

}  // namespace kiv::osk
