/*
 * Finds script files, turns their names into test names and feeds their lines to a callback that
 * carries out the commands.
 */
#include "core/src/testing/script_files.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace kiv::core::testing {

std::pair<std::string, std::string> split_word(std::string_view line) {
  // Splits at the first space alone, so further spaces stay in the rest: "type  a" gives "type"
  // and " a".
  const size_t space = line.find(' ');
  if (space == std::string_view::npos) return {std::string(line), ""};
  return {std::string(line.substr(0, space)), std::string(line.substr(space + 1))};
}

void run_script(const std::string& script,
                const std::function<void(const std::string& command, const std::string& rest)>& step) {
  std::istringstream in(script);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Skipped lines count too, so the number matches the file.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    // The trace lasts until the end of this iteration and so covers the step.
    SCOPED_TRACE("line " + std::to_string(number) + ": " + line);
    auto [command, rest] = split_word(line);
    step(command, rest);
    // A fatal assertion returns just from the function it stands in, so the loop has to ask.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

std::vector<std::string> script_names(const std::filesystem::path& folder,
                                      std::string_view extension) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == extension) names.push_back(entry.path().stem().string());
  }
  // Directory order is unspecified; sorting keeps the order of the tests stable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string script_test_name(std::string stem) {
  for (char& c : stem) {
    // The cast matters for bytes above 127, since isalnum is undefined for negative values.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return stem;
}

}  // namespace kiv::core::testing
