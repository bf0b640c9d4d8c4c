// Behaviour written as scripts: text files of command lines ("#" starts a
// comment) that a test runs line by line, one parameterised test per file
// of a folder. The commands are each runner's own; this is the part they
// share: reading the lines, naming the failing one, finding the files.
// For GoogleTest executables.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kiv::core::testing {

// The first word of a line and the rest after one space.
std::pair<std::string, std::string> split_word(std::string_view line);

// Calls `step` with each line's command and the rest, every failure traced
// to its line; stops at a fatal failure.
void run_script(const std::string& script,
                const std::function<void(const std::string& command, const std::string& rest)>& step);

// The stems of the files of `folder` ending in `extension` (".keys"), sorted.
std::vector<std::string> script_names(const std::filesystem::path& folder,
                                      std::string_view extension);

// A file stem as a test name: every character but letters and digits as "_".
std::string script_test_name(std::string stem);

}  // namespace kiv::core::testing
