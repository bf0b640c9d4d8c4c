// Whether a search pattern is another followed by further atoms, so that
// every whole match of it begins with a match of the other.
#pragma once

#include <string_view>

namespace kiv::core {

bool extends_pattern(std::string_view base, std::string_view pattern);

}  // namespace kiv::core
