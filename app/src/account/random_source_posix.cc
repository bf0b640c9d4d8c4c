/*
 * Fills a span from getrandom, going on after short or interrupted reads until no byte is left.
 */
#include <sys/random.h>

#include <cerrno>

#include "app/src/account/random_source.h"

namespace kiv::app {

bool SystemRandom::fill(std::span<uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::getrandom(bytes.data() + done, bytes.size() - done, 0);
    if (n < 0) {
      // An interrupted call wrote nothing, so the same range is asked for again.
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace kiv::app
