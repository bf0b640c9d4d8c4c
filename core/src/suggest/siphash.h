// SipHash with a chosen number of compression and finalisation rounds
// (SipHash-1-3 samples the weekly report; SipHash-2-4 checks the code
// against its published vectors).
#pragma once

#include <cstdint>
#include <string_view>

namespace kiv::core {

uint64_t siphash(std::string_view bytes, uint64_t k0, uint64_t k1, int c_rounds, int d_rounds);

}  // namespace kiv::core
