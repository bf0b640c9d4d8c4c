/*
 * Reads a file named on the command line, and on failure writes the reason itself, so that callers
 * just return their exit code.
 */
#include <ostream>

#include "core/src/base/file_io.h"
#include "tools/kivtool/commands.h"

namespace kiv::tool {

std::optional<std::string> read_file_arg(std::string_view path, Io io) {
  core::Result<std::string> file = core::read_text_file(std::string(path));
  if (file.ok()) return std::move(file).value();
  io.err << "Could not read " << core::describe_file_error(file.error()) << ".\n";
  return std::nullopt;
}

}  // namespace kiv::tool
