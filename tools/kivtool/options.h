// The one option parser of kivtool's commands. An option is "--name" (a
// switch) or "--name VALUE" / "--name=VALUE"; options may stand anywhere
// among the other arguments, which keep their order. "--" ends the options:
// everything after it is an ordinary argument, even when it begins with
// "--". An option given twice, an unknown option, a value missing or one
// that is itself an option ("--folder --layout") is an error, whose detail
// is a clause for the person: "--folder needs a value".
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/src/base/result.h"
#include "tools/kivtool/commands.h"

namespace kiv::tool {

struct OptionSpec {
  std::string_view name;  // without the leading "--"
  bool takes_value = false;
};

class Options {
 public:
  // Whether the option was given (with or without a value).
  bool has(std::string_view name) const;
  // The value of an option that takes one, when given.
  std::optional<std::string_view> value(std::string_view name) const;
  // The arguments that are no option, in their order.
  const std::vector<std::string_view>& positional() const { return positional_; }
  // The options given, with their values ("" for a switch), in their order.
  const std::vector<std::pair<std::string_view, std::string_view>>& given() const {
    return given_;
  }

 private:
  friend core::Result<Options> parse_options(Args args, std::span<const OptionSpec> specs);
  std::vector<std::pair<std::string_view, std::string_view>> given_;
  std::vector<std::string_view> positional_;
};

core::Result<Options> parse_options(Args args, std::span<const OptionSpec> specs);

// Parses, or writes "<detail>.\n<usage>" to io.err and gives none: the
// command then exits with 2.
std::optional<Options> parse_or_usage(Args args, std::span<const OptionSpec> specs,
                                      std::string_view usage, Io io);

}  // namespace kiv::tool
