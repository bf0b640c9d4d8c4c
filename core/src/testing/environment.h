// For tests that start programs: the environment a child gets, this
// process's own with the test's changes laid over it. Linux only (the
// tests that start programs are POSIX tests). Any thread, as long as no
// thread changes the environment meanwhile.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kiv::core::testing {

// A variable's new value; std::nullopt removes it ("" sets it empty).
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// "NAME=value" entries: each variable of this process that `changes` does
// not name, in the process's order, then each change that sets a value.
std::vector<std::string> environment_with(const EnvironmentChanges& changes);

}  // namespace kiv::core::testing
