#include "core/src/platform/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace kiv::dictation {
namespace {

// How the Windows C runtime splits the arguments after the program name.
std::vector<std::string> split_like_windows(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) return out;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
      if (i < line.size() && line[i] == '"') {
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          arg += '"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(backslashes, '\\');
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
  ASSERT_EQ(line.rfind(program, 0), 0u) << line;
  EXPECT_EQ(split_like_windows(std::string_view(line).substr(program.size())), args) << line;
}

TEST(CommandLine, QuotesOnlyWhenNeeded) {
  const std::vector<std::string> args = {"record", R"(a\b)", "a b", ""};
  EXPECT_EQ(windows_command_line("w.exe", args), R"("w.exe" record a\b "a b" "")");
}

}  // namespace
}  // namespace kiv::dictation
