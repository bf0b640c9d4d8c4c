#include "osk/src/layout.h"

#include <algorithm>

#include "core/src/base/unicode.h"

namespace kiv::osk {

namespace {

constexpr int32_t kKeyUnit = 36;
constexpr int32_t kGap = 5;
constexpr int32_t kRowPitch = kKeyUnit + kGap;
constexpr int32_t kHeaderBand = 18;
constexpr int32_t kMargin = 14;
constexpr int32_t kSectionGap = 12;
constexpr int32_t kColumnGap = 18;

const OskSection* find_section(const std::vector<OskSection>& sections, std::string_view id) {
  for (const OskSection& section : sections) {
    if (section.id == id) return &section;
  }
  return nullptr;
}

// Appends one key at the cursor and moves the cursor past it and the gap.
void place_key(OskState& state, const OskKey& key, int32_t& cursor, int32_t top) {
  OskPlacedKey placed{key, cursor, top, ui::add_saturated(cursor, key_pixel_width(key.width)),
                      ui::add_saturated(top, kKeyUnit)};
  cursor = ui::add_saturated(placed.right, kGap);
  state.keys.push_back(std::move(placed));
}

}  // namespace

int32_t key_pixel_width(float width) {
  const int64_t extra_units = std::max<int64_t>(int64_t{ui::saturate_i32(width)} - 1, 0);
  return ui::saturate_i32(int64_t{ui::saturate_i32(width * static_cast<float>(kKeyUnit))} +
                          kGap * extra_units);
}

std::pair<int32_t, int32_t> layout_section(const std::vector<OskSection>& sections, OskState& state,
                                           std::string_view id, int32_t x, int32_t y) {
  const OskSection* section = find_section(sections, id);
  if (section == nullptr) return {x, y};
  state.headers.push_back({core::to_upper_full(section->title), x, y});
  int32_t row_top = ui::add_saturated(y, kHeaderBand);
  int32_t right = x;
  for (const auto& row : section->rows) {
    int32_t cursor = x;
    for (const OskKey& key : row) place_key(state, key, cursor, row_top);
    right = std::max(right, ui::add_saturated(cursor, -kGap));
    row_top = ui::add_saturated(row_top, kRowPitch);
  }
  return {right, ui::add_saturated(row_top, -kGap)};
}

void layout_board(const std::vector<OskSection>& sections, OskState& state) {
  const auto [r1, b1] = layout_section(sections, state, "consonants", kMargin, kMargin);
  const auto [r2, b2] =
      layout_section(sections, state, "conjuncts", kMargin, ui::add_saturated(b1, kSectionGap));
  const int32_t column = ui::add_saturated(r1, kColumnGap);
  const auto [r3, b3] = layout_section(sections, state, "vowels", column, kMargin);
  const auto [r4, b4] =
      layout_section(sections, state, "digits", column, ui::add_saturated(b3, kSectionGap));
  const auto [r5, b5] =
      layout_section(sections, state, "extra", column, ui::add_saturated(b4, kSectionGap));

  // The key line: every key of the "keys" section, row after row, in one
  // line. Without that section the board ends 26 pixels below the columns
  // rather than 62, as the line's height is not counted.
  const int32_t line_top = ui::add_saturated(std::max(b2, b5), kSectionGap);
  int32_t cursor = kMargin;
  int32_t bottom = line_top;
  if (const OskSection* keys = find_section(sections, "keys")) {
    for (const auto& row : keys->rows) {
      for (const OskKey& key : row) place_key(state, key, cursor, line_top);
    }
    bottom = ui::add_saturated(line_top, kKeyUnit);
  }
  // The first column's right edges take no part, and the key line counts
  // with its cursor, 5 pixels past its last key.
  state.client_width = ui::add_saturated(std::max({r3, r4, r5, cursor}), kMargin);
  state.client_height = ui::add_saturated(bottom, kMargin);
}

}  // namespace kiv::osk
