// A scene as text, one line per item (key, rectangle, layer, action,
// selected) and one for the highlight and the size: what the scene goldens
// of the styles hold, and what a person reads when a layout looks wrong.
#pragma once

#include <string>

#include "candidate/src/style.h"

namespace kiv::candidate {

std::string dump_layout(const CandidateLayout& layout);

}  // namespace kiv::candidate
