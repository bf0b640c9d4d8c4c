// Helpers of the C interface tests: taking ownership of returned strings.
#pragma once

#include <optional>
#include <string>

#include "core/src/capi/kiv.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::core::testing {

// The text of a returned string, which is released; none for null.
inline std::optional<std::string> take(char* s) {
  if (s == nullptr) return std::nullopt;
  std::string text(s);
  kiv_string_free(s);
  return text;
}

}  // namespace kiv::core::testing
