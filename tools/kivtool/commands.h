// Sub-commands of kivtool, the engine's command-line host. Each takes its
// arguments (after the command name) and gives the process exit code.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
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
int layouts(Args args, Io io);
int fixed(Args args, Io io);
int bijoy(Args args, Io io);
int phonetic(Args args, Io io);
int history(Args args, Io io);
// The text of a file named on the command line, or none after telling why not.
std::optional<std::string> read_file_arg(std::string_view path, Io io);
int insights(Args args, Io io);
int spell(Args args, Io io);
int suggest(Args args, Io io);
int type(Args args, Io io);
int dictate(Args args, Io io);

}  // namespace kiv::tool
