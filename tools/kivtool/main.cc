// kivtool: the engine's command-line host.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/kivtool/commands.h"

namespace {

// One row of the table that serves both dispatch and help: name is compared with the first
// argument, usage is a whole help line, and the result of run becomes the exit code.
struct Command {
  std::string_view name;
  std::string_view usage;
  int (*run)(kiv::tool::Args, kiv::tool::Io);
};

// A command added here is both callable and listed in the help, in this order. The descriptions
// are aligned by hand with spaces.
constexpr Command kCommands[] = {
    {"settings-default", "settings-default [--pretty]      print the default settings",
     kiv::tool::settings_default},
    {"settings-check", "settings-check FILE [--pretty]   read a settings file and print it",
     kiv::tool::settings_check},
    {"layouts", "layouts                          print the built-in layouts as JSON",
     kiv::tool::layouts},
    {"fixed", "fixed LAYOUT [OPTIONS] KEYS...   type keys on a built-in layout",
     kiv::tool::fixed},
    {"bijoy", "bijoy [TEXT...]                  convert TEXT (or standard input) to Bijoy",
     kiv::tool::bijoy},
    {"phonetic", "phonetic [TEXT]                  convert roman text (or each line of input) to Bangla",
     kiv::tool::phonetic},
    {"history", "history --db FILE list|search|add|prune ...  read and change a history database",
     kiv::tool::history},
    {"insights", "insights FILE                   print the insights report of an input file",
     kiv::tool::insights},
    {"spell", "spell check FILE | suggest WORD  print misspelt Bangla words, or suggestions for one",
     kiv::tool::spell},
    {"suggest", "suggest [--mode MODE] ROMAN      print the suggestions for a roman input as JSON",
     kiv::tool::suggest},
    {"type", "type [--folder DIR] [--layout ID] KEYS...  type keys into a session, print each step",
     kiv::tool::type},
    {"dictate", "dictate WORKER                   run one dictation, print its events (Enter: stop)",
     kiv::tool::dictate},
};

void usage(std::ostream& out) {
  out << "Usage: kivtool COMMAND [ARGS...]\n\nCommands:\n";
  for (const Command& c : kCommands) out << "  " << c.usage << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before any input or output. From here on the C++ streams keep their own buffers,
  // so mixing in printf or other C stdio calls could put output out of order.
  std::ios::sync_with_stdio(false);
  // The count is tested first because argv[1] is no argument to compare when there are too few.
  // Help that was asked for goes to standard output with 0; a missing command gets the same text
  // on standard error with 2.
  if (argc < 2 || std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h") {
    usage(argc < 2 ? std::cerr : std::cout);
    return argc < 2 ? 2 : 0;
  }
  // Skips the program and command names. The views point into argv, which lasts for the whole run,
  // so commands may keep them.
  const std::vector<std::string_view> args(argv + 2, argv + argc);
  kiv::tool::Io io{std::cin, std::cout, std::cerr};
  for (const Command& c : kCommands) {
    if (c.name == argv[1]) return c.run(args, io);
  }
  std::cerr << "kivtool: unknown command \"" << argv[1] << "\".\n\n";
  usage(std::cerr);
  return 2;
}
