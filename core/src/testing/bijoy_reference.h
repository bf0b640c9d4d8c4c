// A slow, literal form of the Bijoy conversion for tests: every pass on its
// own over the whole text, each table entry as its own replace-all, and the
// searching passes starting again from the beginning after every change.
#pragma once

#include <string>

namespace kiv::core::testing {

std::u32string reference_unicode_to_bijoy(std::u32string text);

}  // namespace kiv::core::testing
