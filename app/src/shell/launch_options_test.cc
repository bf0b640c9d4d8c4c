/*
 * Runs command lines through parse_launch_options and launch_options_to_json together and compares
 * the whole JSON text, so key order and nulls count as much as the values. The cases cover both
 * ways to give a value, repeated and unknown switches, and the limits of a share number.
 */
#include "app/src/shell/launch_options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kiv::app {
namespace {

// args leaves out the program path, as parse_launch_options expects.
struct Case {
  std::vector<std::string> args;
  std::string json;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case; a
// failing case then shows its arguments instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  for (const std::string& a : c.args) *os << a << ' ';
}

class LaunchOptionsCases : public ::testing::TestWithParam<Case> {};

TEST_P(LaunchOptionsCases, ParseToJson) {
  EXPECT_EQ(launch_options_to_json(parse_launch_options(GetParam().args)), GetParam().json);
}

// Also the result of "--share 2 --share x": the later value fails to parse and clears the 2.
constexpr const char* kNone = R"({"page":null,"tab":null,"share":null,"text":null})";

// "--page=" sets an empty text while "--page" alone sets nothing, so "" and null must stay
// distinct in the JSON.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchOptionsCases,
    ::testing::Values(
        Case{{}, kNone},
        Case{{"--page", "fonts"}, R"({"page":"fonts","tab":null,"share":null,"text":null})"},
        Case{{"--page=fonts"}, R"({"page":"fonts","tab":null,"share":null,"text":null})"},
        Case{{"--page"}, kNone},
        Case{{"--page="}, R"({"page":"","tab":null,"share":null,"text":null})"},
        // The value after a switch is taken whatever it looks like.
        Case{{"--page", "--tab", "words"}, R"({"page":"--tab","tab":null,"share":null,"text":null})"},
        Case{{"--page", "a", "--page", "b"}, R"({"page":"b","tab":null,"share":null,"text":null})"},
        Case{{"--share", "3"}, R"({"page":null,"tab":null,"share":3,"text":null})"},
        Case{{"--share=3"}, R"({"page":null,"tab":null,"share":3,"text":null})"},
        Case{{"--share=+3"}, R"({"page":null,"tab":null,"share":3,"text":null})"},
        Case{{"--share", "18446744073709551615"},
             R"({"page":null,"tab":null,"share":18446744073709551615,"text":null})"},
        Case{{"--share", "18446744073709551616"}, kNone},
        Case{{"--share", "-1"}, kNone},
        Case{{"--share", "3x"}, kNone},
        Case{{"--share="}, kNone},
        Case{{"--share=+"}, kNone},
        Case{{"--share", "2", "--share", "x"}, kNone},
        Case{{"--text=a=b"}, R"({"page":null,"tab":null,"share":null,"text":"a=b"})"},
        Case{{"--text", "আমি \"x\""}, R"({"page":null,"tab":null,"share":null,"text":"আমি \"x\""})"},
        // Other names are skipped and do not consume what follows.
        Case{{"--Page", "fonts", "--tab", "words"}, R"({"page":null,"tab":"words","share":null,"text":null})"},
        Case{{"--unknown", "--tab=x"}, R"({"page":null,"tab":"x","share":null,"text":null})"}));

}  // namespace
}  // namespace kiv::app
