// The system's preferred random generator (BCryptGenRandom).
#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <climits>

#include "app/src/account/random_source.h"

namespace kiv::app {

bool SystemRandom::fill(std::span<uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // The call takes a 32-bit length, so a longer span goes in pieces. Without the min, the cast
    // would drop the high bits, and 4 GiB would become 0.
    const ULONG chunk = static_cast<ULONG>(std::min<size_t>(bytes.size() - done, ULONG_MAX));
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes.data() + done, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      return false;
    }
    done += chunk;
  }
  return true;
}

}  // namespace kiv::app
