/*
 * Spell-checks a text file or suggests replacements for one word, using the built-in spelling
 * data. Both actions take exactly one argument after their name, build their JSON in the same
 * string and share the final print. On failure nothing goes to standard output, and the exit code
 * tells a wrong command line (2) from unusable input (1).
 */
#include <optional>
#include <ostream>
#include <string>

#include "core/src/spell/spell_json.h"
#include "core/src/base/utf.h"
#include "core/src/spell/spell_builtin.h"
#include "core/src/spell/spell_checker.h"
#include "tools/kivtool/commands.h"
#include "tools/kivtool/options.h"

namespace kiv::tool {

namespace {

constexpr std::string_view kUsage =
    "Usage: kivtool spell check FILE     print the misspelt Bangla words of a UTF-8 text file\n"
    "       kivtool spell suggest WORD   print the suggestions for one word\n";

}  // namespace

int spell(Args all, Io io) {
  const std::optional<Options> parsed = parse_or_usage(all, {}, kUsage, io);
  if (!parsed) return 2;
  const std::vector<std::string_view>& args = parsed->positional();
  // The size is tested first, so args[0] is read only when it exists.
  if (args.size() != 2 || (args[0] != "check" && args[0] != "suggest")) {
    io.err << kUsage;
    return 2;
  }
  const core::SpellChecker& checker = *core::spell_checker(core::builtin_spell_engine());
  std::string out;
  if (args[0] == "check") {
    const std::optional<std::string> text = read_file_arg(args[1], io);
    if (!text) return 1;
    // The options are default-constructed, so no settings file affects the result.
    out = core::spell_issues_json(checker.check(*text, core::SpellOptions{}));
  } else {
    // The word comes straight from the command line, so its encoding is checked before it reaches
    // the checker.
    if (!core::is_valid_utf8(args[1])) {
      io.err << "The word is not valid UTF-8, so there are no suggestions for it.\n";
      return 1;
    }
    out = core::spell_suggestions_json(checker.suggest(args[1]));
  }
  io.out << out << "\n";
  return 0;
}

}  // namespace kiv::tool
