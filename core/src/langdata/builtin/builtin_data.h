// The built-in language data: the four blobs built from the inputs named by
// the KIV_LANGDATA_INPUTS build setting and embedded into this library.
// Model::builtin() and Dictionary::builtin() are defined here too.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kiv::core {

// The blob of that name ("KIVLM1", "KIVWIDX2", "KIVDICT2" or "KIVFUZ2"),
// or an empty span for any other name. The bytes live as long as the
// process.
std::span<const std::uint8_t> builtin_data(std::string_view name);

}  // namespace kiv::core
