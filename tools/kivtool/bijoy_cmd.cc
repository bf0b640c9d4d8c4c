/*
 * Gathers the text, refuses it unless it is valid UTF-8, and prints its Bijoy form.
 */
#include <istream>
#include <ostream>
#include <string>

#include "core/src/base/utf.h"
#include "core/src/bijoy/bijoy.h"
#include "tools/kivtool/commands.h"
#include "tools/kivtool/options.h"

namespace kiv::tool {

// Converts the arguments (joined by spaces) or, without any, all of
// standard input as it is.
int bijoy(Args all, Io io) {
  const std::optional<Options> parsed =
      parse_or_usage(all, {}, "Usage: kivtool bijoy [TEXT...]\n", io);
  if (!parsed) return 2;
  const std::vector<std::string_view>& args = parsed->positional();
  std::string text;
  if (args.empty()) {
    char buffer[1 << 16];
    // The last block is usually short, which makes read() fail although bytes arrived; gcount()
    // keeps them.
    while (io.in.read(buffer, sizeof buffer) || io.in.gcount() > 0) {
      text.append(buffer, static_cast<size_t>(io.in.gcount()));
    }
  } else {
    for (size_t i = 0; i < args.size(); ++i) text.append(i ? " " : "").append(args[i]);
  }
  if (!core::is_valid_utf8(text)) {
    io.err << "The text is not valid UTF-8, so it cannot be converted to Bijoy.\n";
    return 1;
  }
  io.out << core::unicode_to_bijoy(std::string_view(text));
  // Only text from arguments gets a line end; piped input brings its own.
  if (!args.empty()) io.out << "\n";
  return 0;
}

}  // namespace kiv::tool
