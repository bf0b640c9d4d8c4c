// Sub-commands of kivtool, the engine's command-line host. Each takes its
// arguments (after the command name) and gives the process exit code.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace kiv::tool {

using Args = std::span<const std::string_view>;

struct Io {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

int settings_default(Args args, Io io);
int settings_check(Args args, Io io);
int phonetic(Args args, Io io);
int spell(Args args, Io io);

}  // namespace kiv::tool
