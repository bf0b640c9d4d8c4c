/*
 * Checks the quoting from two sides: against written-out expected strings, and by splitting the
 * result again with a small model of the Windows rules and comparing it with the arguments that
 * went in. The model takes arguments only, so a test that builds a whole command line cuts the
 * quoted program off first.
 */
#include "core/src/platform/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace kiv::core {
namespace {

// How the Windows C runtime splits the arguments after the program name.
std::vector<std::string> split_like_windows(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // The end is tested before an argument is begun, so trailing blanks add no empty argument; an
    // empty one needs its pair of quotes.
    if (i == line.size()) return out;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      // A run of backslashes is counted first, since its meaning depends on whether a quote
      // follows it.
      size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
      if (i < line.size() && line[i] == '"') {
        arg.append(backslashes / 2, '\\');
        // Before a quote each pair gives one backslash, and an odd one left over makes the quote
        // literal: three backslashes and a quote give one backslash and a quote, while two and a
        // quote give one backslash and open or close the quoting.
        if (backslashes % 2 == 1) {
          arg += '"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          // A doubled quote inside quotes is one literal quote and the quoting goes on; both
          // characters are consumed.
          arg += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(backslashes, '\\');
        // The bounds and blanks are tested again because the run of backslashes may have ended the
        // line or the argument.
        if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) arg += line[i++];
      }
    }
    out.push_back(arg);
  }
}

TEST(CommandLine, EveryArgumentComesBackAsGiven) {
  const std::vector<std::string> args = {
      "import", "large", R"(C:\Users\A B\model.bin)", "", "plain", R"(ends\)", R"(two\\)",
      "with \"quotes\"", R"(\"already\")", "tab\there", R"(C:\dir with space\)", "আমি বাংলা",
  };
  const std::string line = windows_command_line(R"(C:\Program Files\Kiv\kiv-dictation.exe)", args);
  const std::string program = "\"C:\\Program Files\\Kiv\\kiv-dictation.exe\" ";
  // Stops the test here when the prefix is wrong, since the next line cuts the string at the
  // prefix's length.
  ASSERT_EQ(line.rfind(program, 0), 0u) << line;
  EXPECT_EQ(split_like_windows(std::string_view(line).substr(program.size())), args) << line;
}

TEST(CommandLine, QuotesOnlyWhenNeeded) {
  const std::vector<std::string> args = {"record", R"(a\b)", "a b", ""};
  // A backslash alone needs no quotes, but an empty argument does, or it would vanish from the
  // line.
  EXPECT_EQ(windows_command_line("w.exe", args), R"("w.exe" record a\b "a b" "")");
  EXPECT_EQ(windows_command_line("w.exe", {}), R"("w.exe")");
}

// Each awkward argument as the Windows rules want it written: quoted only
// for a space, a tab, a quote or nothing at all; backslashes doubled only
// where a quote follows them, the closing one included.
TEST(CommandLine, AwkwardArgumentsAreWrittenByTheWindowsRules) {
  const struct {
    std::string arg;
    std::string written;
  } cases[] = {
      {"", R"("")"},
      {"plain", "plain"},
      {"two words", R"("two words")"},
      {"tab\there", "\"tab\there\""},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(a\"b)", R"("a\\\"b")"},
      {R"(a\\"b)", R"("a\\\\\"b")"},
      {R"(C:\dir\)", R"(C:\dir\)"},
      {R"(C:\my dir\)", R"("C:\my dir\\")"},
      {R"(\\server\share)", R"(\\server\share)"},
      {"\"", R"("\"")"},
      {"আমি বাংলা", "\"আমি বাংলা\""},
      {"বাংলা", "বাংলা"},
      {"-x", "-x"},
      {"--to=a b", R"("--to=a b")"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_quoted_argument(out, c.arg);
    EXPECT_EQ(out, c.written) << c.arg;
    // Splitting the written form again also tests the table and the splitter against each other.
    EXPECT_EQ(split_like_windows(out), std::vector<std::string>{c.arg}) << out;
  }
}

// The elevated start's parameters: the arguments without a program.
TEST(CommandLine, TheArgumentsAloneForAnElevatedStart) {
  const std::vector<std::string> args = {"--from", "C:\\Users\\A B\\Kiv\\Updates", "", "a\"b", "C:\\x y\\", "plain\\"};
  // The backslash at the end of the folder with a space is doubled because the closing quote
  // follows it; the one after the unquoted word stays single.
  EXPECT_EQ(windows_arguments(args), R"(--from "C:\Users\A B\Kiv\Updates" "" "a\"b" "C:\x y\\" plain\)");
  EXPECT_EQ(windows_arguments(std::vector<std::string>{"IMAGENAME eq kiv.exe"}), "\"IMAGENAME eq kiv.exe\"");
  EXPECT_EQ(windows_arguments(std::vector<std::string>{}), "");
}

}  // namespace
}  // namespace kiv::core
