/*
 * Ends the process through abort, so no destructors or atexit handlers run.
 */
#include "core/src/base/builtin.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kiv::core {

void builtin_fault(std::string_view what, const Error& error) noexcept {
  // %s needs a terminating NUL, which a string_view does not promise.
  const std::string w(what);
  std::fprintf(stderr, "kiv: the built-in %s does not read: %s\n", w.c_str(), error.detail.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace kiv::core
