/*
 * Checks how the C interface reads a host's strings and numbers, and what becomes of an exception
 * thrown in an export's body. The first two tests call the argument helpers directly. The third
 * sends text through into_c_string and the shared take helper, and the last runs guarded with two
 * bodies that throw and one that returns.
 */
#include "core/src/capi/args.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "core/src/capi/c_string.h"
#include "core/src/testing/capi_strings.h"

namespace kiv::core::capi {
namespace {

using testing::take;

TEST(CapiArgs, StringReadingRules) {
  // \xC3 opens a two-byte UTF-8 sequence that the closing NUL cannot complete. The whole string is
  // then invalid, and the good "ab" before it is not kept.
  const char bad[] = "ab\xC3";
  EXPECT_EQ(text_arg(nullptr), "");
  EXPECT_EQ(text_arg(bad), "");
  EXPECT_EQ(text_arg("আমি"), "আমি");

  EXPECT_FALSE(optional_text_arg(nullptr).has_value());
  EXPECT_EQ(optional_text_arg(bad), std::optional<std::string_view>(""));
  EXPECT_EQ(optional_text_arg(""), std::optional<std::string_view>(""));

  EXPECT_FALSE(path_arg(nullptr).has_value());
  EXPECT_FALSE(path_arg("").has_value());
  EXPECT_FALSE(path_arg(bad).has_value());
  EXPECT_EQ(path_arg("/x/y"), std::filesystem::path("/x/y"));
}

TEST(CapiArgs, KeyKindsAndTypingModes) {
  struct Case {
    int32_t kind;
    uint32_t code_point;
    uint32_t key;
  };
  // Kind 0 passes a scalar value through; surrogates and values past 0x10FFFF become 0x110009.
  // Kinds 1, 2 and 9 give 0x110000 + kind - 1, so 9 gives 0x110008. Kinds 10 and -1 fall back to
  // 0x110009.
  const std::vector<Case> cases = {
      {0, 'k', 'k'},           {0, 0x10FFFF, 0x10FFFF}, {0, 0xD800, 0x110009},
      {0, 0xDFFF, 0x110009},   {0, 0x110000, 0x110009}, {1, 'k', 0x110000},
      {2, 0, 0x110001},        {9, 0, 0x110008},        {10, 'k', 0x110009},
      {-1, 'k', 0x110009},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(key_code_arg(c.kind, c.code_point), c.key) << c.kind << " " << c.code_point;
  }
  EXPECT_EQ(typing_mode_arg(1), TypingMode::PhoneticFirst);
  EXPECT_EQ(typing_mode_arg(2), TypingMode::PhoneticOnly);
  EXPECT_EQ(typing_mode_arg(0), TypingMode::Dictionary);
  EXPECT_EQ(typing_mode_arg(7), TypingMode::Dictionary);
  EXPECT_EQ(typing_mode_arg(-1), TypingMode::Dictionary);
}

TEST(CapiArgs, ReturnedTextsLoseInnerNuls) {
  // The explicit length 4 keeps both NULs in the input; without it the string would end at "a".
  EXPECT_EQ(take(into_c_string(std::string("a\0b\0", 4))), "ab");
  EXPECT_EQ(take(into_c_string("")), "");
}

TEST(CapiGuardDeathTest, AFaultInsideAnExportEndsTheProcess) {
  EXPECT_DEATH(guarded("kiv_test", []() -> int { throw std::runtime_error("broken table"); }),
               "internal fault in kiv_test: broken table");
  // An int is no std::exception, so this takes the catch-all branch.
  EXPECT_DEATH(guarded("kiv_test", [] { throw 7; }), "internal fault in kiv_test");
  EXPECT_EQ(guarded("kiv_test", [] { return 3; }), 3);
}

}  // namespace
}  // namespace kiv::core::capi
