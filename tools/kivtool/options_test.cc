#include "tools/kivtool/options.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kiv::tool {
namespace {

constexpr OptionSpec kSpecs[] = {{"folder", true}, {"layout", true}, {"pretty", false}};

struct Case {
  std::vector<std::string_view> args;
  // "folder=DIR layout=ID pretty" as far as given, then "|" and the other
  // arguments joined by spaces; or "error: <detail>".
  std::string expected;
};

std::string describe(const core::Result<Options>& parsed) {
  if (!parsed.ok()) return "error: " + parsed.error().detail;
  std::string out;
  for (std::string_view name : {"folder", "layout", "pretty"}) {
    if (!parsed->has(name)) continue;
    out.append(out.empty() ? "" : " ").append(name);
    if (name != "pretty") out.append("=").append(*parsed->value(name));
  }
  out.append("|");
  for (size_t i = 0; i < parsed->positional().size(); ++i) {
    out.append(i ? " " : "").append(parsed->positional()[i]);
  }
  return out;
}

TEST(ParseOptions, Table) {
  const Case cases[] = {
      {{}, "|"},
      {{"a", "m", "i"}, "|a m i"},
      // Before, after and between the other arguments.
      {{"--folder", "D", "a", "m", "i", "{Space}"}, "folder=D|a m i {Space}"},
      {{"a", "m", "--folder", "D", "i"}, "folder=D|a m i"},
      {{"a", "m", "i", "--folder", "D"}, "folder=D|a m i"},
      {{"--layout", "probhat", "A", "--folder", "D"}, "folder=D layout=probhat|A"},
      {{"--folder=D", "a"}, "folder=D|a"},
      {{"--folder=", "a"}, "folder=|a"},
      {{"a", "--pretty"}, "pretty|a"},
      // Repeated.
      {{"--folder", "A", "a", "--folder", "B"}, "error: --folder is given more than once"},
      {{"--pretty", "--pretty"}, "error: --pretty is given more than once"},
      // A missing value.
      {{"a", "--folder"}, "error: --folder needs a value"},
      // Unknown.
      {{"--fodler", "D", "a"}, "error: Unknown option \"--fodler\""},
      {{"--pretty=yes"}, "error: --pretty takes no value"},
      // A value that looks like an option is taken for a forgotten value;
      // the = form passes one on purpose.
      {{"--folder", "--layout", "probhat", "a"},
       "error: --folder needs a value, not the option \"--layout\" (write --folder=VALUE for a "
       "value that begins with --)"},
      {{"--folder=--odd", "a"}, "folder=--odd|a"},
      // "-" and "--" alone are no options; after "--" nothing is one.
      {{"-", "a"}, "|- a"},
      {{"a", "--", "--folder", "D"}, "|a --folder D"},
      {{"--folder", "-x", "a"}, "folder=-x|a"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (std::string_view a : c.args) joined.append(" ").append(a);
    EXPECT_EQ(describe(parse_options(c.args, kSpecs)), c.expected) << "args:" << joined;
  }
}

TEST(ParseOptions, UsageFollowsTheReason) {
  std::istringstream in;
  std::ostringstream out, err;
  const std::vector<std::string_view> args = {"--folder"};
  EXPECT_FALSE(parse_or_usage(args, kSpecs, "Usage: x\n", Io{in, out, err}));
  EXPECT_EQ(err.str(), "--folder needs a value.\nUsage: x\n");
}

}  // namespace
}  // namespace kiv::tool
