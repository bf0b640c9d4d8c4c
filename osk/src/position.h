// The saved window position: the window's outer top-left corner, in screen
// pixels, in onscreen-keyboard.json in the user folder. Read once at
// start-up, written at the end of every move by the user and once more on
// close; nothing is kept in memory in between, and nothing else reads or
// writes the file.
//
// The file is one compact object, {"x":-8,"y":1032}. It is read leniently:
// other members are ignored, a member given twice counts with its last
// value, and each coordinate keeps the low 32 bits of its integer. A file
// that is missing, not UTF-8, not one JSON value, nested deeper than 128
// levels, not an object, or without two integers "x" and "y" gives no stored
// corner; it is left as it is until the next save replaces it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/src/platform/user_folder.h"
#include "ui/src/geometry.h"

namespace kiv::osk {

class OskPlatform;

// The file in the engine's user folder (Kiv under APPDATA, or on Linux the
// XDG data folder), found afresh for every read and write.
std::filesystem::path position_file_path(const core::EnvLookup& env);

// The stored corner of the file's text, or none.
std::optional<ui::PixelPoint> read_stored_corner(std::string_view text);

// The stored corner when it lies within the work area with at least 40
// pixels to spare right and below (exact sums); otherwise, and without one,
// the default: centred across the work area with the window's bottom 24
// pixels above the work area's bottom. The default is used even where it
// leaves the work area. `width` and `height` are the outer size.
ui::PixelPoint choose_corner(const ui::PixelRect& work_area, int32_t width, int32_t height,
                             std::optional<ui::PixelPoint> stored);

// The file's text for a corner: {"x":X,"y":Y}, nothing more.
std::string position_text(ui::PixelPoint corner);

// Places the window of outer size `outer` at the chosen corner.
void restore_position(OskPlatform& platform, ui::PixelSize outer);

// Writes the window's present corner; failures are dropped, and nothing is
// written when the corner cannot be read.
void save_position(OskPlatform& platform);

}  // namespace kiv::osk
