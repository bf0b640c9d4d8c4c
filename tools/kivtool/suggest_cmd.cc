/*
 * Prints the suggestions for one roman input as JSON. The engine options start from the default
 * settings, and the command line can replace just the typing mode. All arguments are checked
 * before the built-in engine is fetched, so a mistake is reported without that work.
 */
#include <ostream>
#include <string>

#include "core/src/base/utf.h"
#include "core/src/records/settings.h"
#include "core/src/records/suggestions.h"
#include "core/src/suggest/engine.h"
#include "core/src/suggest/engine_data.h"
#include "tools/kivtool/commands.h"
#include "tools/kivtool/options.h"

namespace kiv::tool {
namespace {

constexpr const char* kUsage =
    "Usage: kivtool suggest [--mode dictionary|phoneticFirst|phoneticOnly] ROMAN\n"
    "Prints the suggestions for one roman input as JSON, with the built-in data and the "
    "default settings.\n";

}  // namespace

int suggest(Args args, Io io) {
  // Starts from complete options, so without --mode the default typing mode stays in place.
  core::SuggestOptions options = core::suggest_options(core::default_settings());

  constexpr OptionSpec kSpecs[] = {{"mode", true}};
  const std::optional<Options> parsed = parse_or_usage(args, kSpecs, kUsage, io);
  if (!parsed) return 2;
  // The names are compared exactly, so "Dictionary" with a capital is refused. A new mode needs a
  // branch here and its name in both the message and the usage text.
  if (const std::optional<std::string_view> mode = parsed->value("mode")) {
    if (*mode == "dictionary") {
      options.typing_mode = core::TypingMode::Dictionary;
    } else if (*mode == "phoneticFirst") {
      options.typing_mode = core::TypingMode::PhoneticFirst;
    } else if (*mode == "phoneticOnly") {
      options.typing_mode = core::TypingMode::PhoneticOnly;
    } else {
      io.err << "Unknown typing mode \"" << *mode
             << "\": use dictionary, phoneticFirst or phoneticOnly.\n";
      return 2;
    }
  }
  // Kept apart from the empty case below to give a better hint: two unquoted words get the advice
  // about quotes, no input just the usage text.
  if (parsed->positional().size() > 1) {
    io.err << "Give the roman input as one argument (in quotes if it has spaces).\n" << kUsage;
    return 2;
  }
  if (parsed->positional().empty()) {
    io.err << kUsage;
    return 2;
  }
  const std::string_view roman = parsed->positional().front();
  if (!core::is_valid_utf8(roman)) {
    io.err << "The input is not valid UTF-8, so no suggestions were made.\n";
    return 1;
  }
  // The shared pointer is held in a local, so the engine stays alive while the suggestions are
  // made and written.
  const std::shared_ptr<core::Engine> engine = core::builtin_engine();
  io.out << core::write_suggestions(engine->suggestions(roman, options, {})) << "\n";
  return 0;
}

}  // namespace kiv::tool
