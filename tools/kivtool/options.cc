/*
 * Sorts a command's arguments into options with their values and ordinary arguments, in one pass
 * from left to right. parse_options checks each option against the caller's specs and stops at the
 * first mistake; parse_or_usage wraps it for the commands and turns that error into a message. The
 * names, values and arguments kept are views into the argument strings, which therefore have to
 * outlive the Options.
 */
#include "tools/kivtool/options.h"

#include <algorithm>
#include <ostream>

namespace kiv::tool {
namespace {

const OptionSpec* find_spec(std::span<const OptionSpec> specs, std::string_view name) {
  const auto it = std::find_if(specs.begin(), specs.end(),
                               [&](const OptionSpec& s) { return s.name == name; });
  return it == specs.end() ? nullptr : &*it;
}

// The length test keeps "--" from counting as an option, and a single dash as in "-x" does not
// make one either.
bool is_option(std::string_view arg) { return arg.size() > 2 && arg.starts_with("--"); }

std::string dashed(std::string_view name) { return "--" + std::string(name); }

}  // namespace

bool Options::has(std::string_view name) const {
  return std::any_of(given_.begin(), given_.end(), [&](const auto& g) { return g.first == name; });
}

// The first match is the only one, because parse_options refuses a repeated option.
std::optional<std::string_view> Options::value(std::string_view name) const {
  for (const auto& [option, value] : given_) {
    if (option == name) return value;
  }
  return std::nullopt;
}

core::Result<Options> parse_options(Args args, std::span<const OptionSpec> specs) {
  Options out;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--") {
      out.positional_.insert(out.positional_.end(), args.begin() + static_cast<long>(i) + 1,
                             args.end());
      break;
    }
    if (!is_option(arg)) {
      out.positional_.push_back(arg);
      continue;
    }
    const size_t eq = arg.find('=');
    // For "--folder=D", eq is 8 and the name is the 6 characters from position 2. Without "=",
    // npos as the count takes the rest of the argument.
    const std::string_view name = arg.substr(2, eq == std::string_view::npos ? eq : eq - 2);
    const OptionSpec* spec = find_spec(specs, name);
    if (!spec) return core::Error::invalid("Unknown option \"" + dashed(name) + "\"");
    if (out.has(name)) return core::Error::invalid(dashed(name) + " is given more than once");
    std::string_view value;
    if (eq != std::string_view::npos) {
      if (!spec->takes_value) return core::Error::invalid(dashed(name) + " takes no value");
      // Splits at the first "=" only, so "--folder=a=b" gives "a=b". "--folder=" gives an empty
      // value, which is not the same as a missing one; commands that cannot use it have to check.
      value = arg.substr(eq + 1);
    } else if (spec->takes_value) {
      if (i + 1 == args.size()) return core::Error::invalid(dashed(name) + " needs a value");
      if (is_option(args[i + 1])) {
        return core::Error::invalid(dashed(name) + " needs a value, not the option \"" +
                                    std::string(args[i + 1]) + "\" (write " + dashed(name) +
                                    "=VALUE for a value that begins with --)");
      }
      // Advancing i here keeps the value from being read again as an ordinary argument.
      value = args[++i];
    }
    out.given_.emplace_back(name, value);
  }
  return out;
}

std::optional<Options> parse_or_usage(Args args, std::span<const OptionSpec> specs,
                                      std::string_view usage, Io io) {
  core::Result<Options> options = parse_options(args, specs);
  if (options.ok()) return std::move(options).value();
  // The detail is a clause without its period, which is added here.
  io.err << options.error().detail << ".\n" << usage;
  return std::nullopt;
}

}  // namespace kiv::tool
