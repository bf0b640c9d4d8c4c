#include <istream>
#include <ostream>
#include <string>

#include "core/src/base/utf.h"
#include "core/src/phonetic/phonetic_parser.h"
#include "tools/kivtool/commands.h"

namespace kiv::tool {

int phonetic(Args args, Io io) {
  const core::PhoneticParser& parser = core::builtin_phonetic_parser();
  if (args.size() > 1) {
    io.err << "Usage: kivtool phonetic [TEXT]\n"
              "Give the roman text as one argument (in quotes if it has spaces), or none to "
              "convert standard input line by line.\n";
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
  for (size_t number = 1; std::getline(io.in, line); ++number) {
    if (!core::is_valid_utf8(line)) {
      io.err << "Line " << number << " is not valid UTF-8, so it was not converted.\n";
      status = 1;
      continue;
    }
    io.out << core::parse_phonetic(parser, line) << "\n";
  }
  return status;
}

}  // namespace kiv::tool
