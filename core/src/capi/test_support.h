// Helpers of the C interface tests: taking ownership of returned strings.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "core/src/capi/kiv.h"

namespace kiv::core::capi {

// The text of a returned string, which is released; none for null.
inline std::optional<std::string> take(char* s) {
  if (s == nullptr) return std::nullopt;
  std::string text(s);
  kiv_string_free(s);
  return text;
}

// A new empty folder for one test.
inline std::filesystem::path fresh_folder(const std::string& name) {
  const char* base = std::getenv("KIV_TEST_TMP");
  std::filesystem::path dir = std::filesystem::path(base != nullptr ? base : "/tmp") /
                              ("capi-" + name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace kiv::core::capi
