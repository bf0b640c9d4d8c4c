/*
 * Checks that a good result passes through builtin_or_fault and a failed one ends the process with
 * its message, and that Error::within adds context in front of the detail.
 */
#include "core/src/base/builtin.h"

#include <gtest/gtest.h>

namespace kiv::core {
namespace {

TEST(BuiltinDeathTest, ADocumentThatDoesNotReadEndsTheProcessNamingIt) {
  EXPECT_EQ(builtin_or_fault("layouts", Result<int>(7)), 7);
  // The statement runs in a child process, whose stderr is matched against the pattern.
  EXPECT_DEATH(builtin_or_fault("layouts", Result<int>(Error::invalid("trailing comma at line 3"))),
               "kiv: the built-in layouts does not read: trailing comma at line 3");
}

TEST(ErrorTest, WithinKeepsTheCodeAndPutsTheContextFirst) {
  const Error e = Error::access_denied("/u/stats.json").within("typing statistics");
  EXPECT_EQ(e.code, ErrorCode::AccessDenied);
  EXPECT_EQ(e.detail, "typing statistics: /u/stats.json");
  EXPECT_EQ(error_code_name(e.code), "access denied");
}

}  // namespace
}  // namespace kiv::core
