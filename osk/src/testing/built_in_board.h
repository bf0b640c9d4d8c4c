// For tests: the built-in board, laid out, at a chosen scale.
#pragma once

#include <utility>

#include "osk/src/layout.h"
#include "osk/src/state.h"

namespace kiv::osk::testing {

inline OskState built_in_board(float scale = 1.0f) {
  OskState state;
  layout_board(core::onscreen_pages(), state);
  state.scale = scale;
  return state;
}

inline void install_built_in_board(OskStateCell& cell, float scale) {
  if (auto state = cell.write()) **state = built_in_board(scale);
}

}  // namespace kiv::osk::testing
