// The on-screen keyboard's program icon, drawn here rather than kept as a
// picture: a small board of keys with a Bangla letter on the front key, in
// the board's own colours, at the seven sizes a Windows icon carries, put
// together as one .ico file of PNG images. The Windows build embeds the
// file as icon resource 1.
#pragma once

#include <array>
#include <string>

namespace kiv::osk {

inline constexpr std::array<int, 7> kIconSizes{16, 20, 24, 32, 48, 64, 256};

// The icon at `size` pixels square, as PNG bytes (32 bits per pixel).
std::string icon_png(int size);

// An .ico file holding every size of kIconSizes as a PNG image.
std::string icon_file();

}  // namespace kiv::osk
