// The roots that https replies are checked against: the public web trust
// bundle that the build machine's ca-certificates package carries, embedded
// into the program at build time, never the system's certificate store. A
// test builds its client with this text and its own certificate appended;
// the shipped program has no switch that adds one.
#pragma once

#include <string_view>

namespace kiv::app {

// PEM text of every built-in root.
std::string_view builtin_trust_pem();

}  // namespace kiv::app
