/*
 * Converts roman text to Bangla, either from one argument or line by line from standard input.
 * Both ways check for valid UTF-8 before the parser sees the text. A bad argument ends the
 * command, while a bad input line is reported and skipped and the rest is still converted.
 */
#include <istream>
#include <ostream>
#include <string>

#include "core/src/base/utf.h"
#include "core/src/phonetic/phonetic_parser.h"
#include "tools/kivtool/commands.h"
#include "tools/kivtool/options.h"

namespace kiv::tool {

int phonetic(Args all, Io io) {
  constexpr std::string_view kUsage =
      "Usage: kivtool phonetic [TEXT]\n"
      "Give the roman text as one argument (in quotes if it has spaces), or none to "
      "convert standard input line by line.\n";
  const std::optional<Options> parsed = parse_or_usage(all, {}, kUsage, io);
  if (!parsed) return 2;
  const std::vector<std::string_view>& args = parsed->positional();
  const core::PhoneticParser& parser = core::builtin_phonetic_parser();
  // Several words without quotes are refused instead of being joined, since the spacing between
  // them is already lost.
  if (args.size() > 1) {
    io.err << kUsage;
    return 2;
  }
  if (args.size() == 1) {
    if (!core::is_valid_utf8(args[0])) {
      io.err << "The text is not valid UTF-8, so it was not converted.\n";
      return 1;
    }
    io.out << core::parse_phonetic(parser, args[0]) << "\n";
    return 0;
  }
  int status = 0;
  std::string line;
  // The counter also advances for skipped lines, so the reported number is the line's place in the
  // input. A skipped line leaves no blank line in the output.
  for (size_t number = 1; std::getline(io.in, line); ++number) {
    if (!core::is_valid_utf8(line)) {
      io.err << "Line " << number << " is not valid UTF-8, so it was not converted.\n";
      // Remembered until the end, so that one bad line makes the exit code 1 even when later lines
      // succeed.
      status = 1;
      continue;
    }
    io.out << core::parse_phonetic(parser, line) << "\n";
  }
  return status;
}

}  // namespace kiv::tool
