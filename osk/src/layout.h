// The section layout: the board's sections become placed keys, section
// headers and a client size, all in logical pixels at 96 dots per inch.
// Runs once at start-up, before the window exists; other display scales
// multiply these numbers where they are used, and the board is never laid
// out again.
//
// Two columns: consonants above conjuncts at x 14; vowels, digits and less
// used characters 18 pixels right of the consonants; below the lower of the
// two columns one line of the "keys" section, without a header. Keys are
// 36 pixels high and a key unit wide, 5 pixels apart; rows are 41 pixels
// apart; a header takes the 18 pixels above its section's first row.
// Placed keys and headers are appended in layout order: consonants,
// conjuncts, vowels, digits, extra, then the key line.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "osk/src/board.h"
#include "osk/src/state.h"

namespace kiv::osk {

// trunc(w x 36) + 5 x max(trunc(w) - 1, 0): 1.0 gives 36, 1.5 gives 54,
// 2.0 gives 77 (two keys and the gap between them), 5.0 gives 200.
int32_t key_pixel_width(float width);

// Lays out the first section whose id is `id` with its origin at (x, y),
// appending its header and keys to `state`. Gives the section's right edge
// and bottom, or (x, y) when no section has that id.
std::pair<int32_t, int32_t> layout_section(const std::vector<OskSection>& sections, OskState& state,
                                           std::string_view id, int32_t x, int32_t y);

// Lays out the whole board into `state` (whose lists are empty) and sets its
// client size. The built-in pages give 111 keys, 5 headers and 815 x 401.
void layout_board(const std::vector<OskSection>& sections, OskState& state);

}  // namespace kiv::osk
