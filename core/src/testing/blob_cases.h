// Test helpers for the language data readers: corrupted copies of a blob,
// and a table of blobs that must fail with a named error.
// Header-only, for GoogleTest executables.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/result.h"

namespace kiv::core::testing {

// A copy of `blob` after `change`.
template <class Change>
std::vector<std::uint8_t> changed(std::vector<std::uint8_t> blob, Change&& change) {
  change(blob);
  return blob;
}

template <class T>
struct ErrorCase {
  const char* name;
  Result<T> result;
  const char* message;  // a part of the expected error
};

template <class T, std::size_t N>
void expect_errors(const ErrorCase<T> (&cases)[N]) {
  for (const ErrorCase<T>& c : cases) {
    ASSERT_FALSE(c.result.ok()) << c.name;
    EXPECT_NE(c.result.error().detail.find(c.message), std::string::npos)
        << c.name << ": " << c.result.error().detail;
  }
}

}  // namespace kiv::core::testing
