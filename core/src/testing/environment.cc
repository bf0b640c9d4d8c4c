/*
 * Builds a child's environment by filtering this process's own by name and appending the values
 * set.
 */
#include "core/src/testing/environment.h"

#include <unistd.h>

namespace kiv::core::testing {

std::vector<std::string> environment_with(const EnvironmentChanges& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    if (!changes.contains(entry.substr(0, entry.find('=')))) env.push_back(entry);
  }
  for (const auto& [name, value] : changes) {
    // A removed variable was already left out above, so it needs nothing here.
    if (value) env.push_back(name + "=" + *value);
  }
  return env;
}

}  // namespace kiv::core::testing
