// kivtool insights FILE: the insights report of an insights input.
#include <ostream>

#include "core/src/insights/insights.h"
#include "core/src/platform/clock.h"
#include "tools/kivtool/commands.h"
#include "tools/kivtool/options.h"

namespace kiv::tool {

// Returns 2 for a wrong command line, and 1 when the file cannot be read or its content is not
// valid.
int insights(Args all, Io io) {
  constexpr std::string_view kUsage = "Usage: kivtool insights FILE\n";
  // With no option specs, any argument such as "--odd" is refused as unknown; a file of that name
  // has to follow a "--".
  const std::optional<Options> parsed = parse_or_usage(all, {}, kUsage, io);
  if (!parsed) return 2;
  const std::vector<std::string_view>& args = parsed->positional();
  if (args.size() != 1) {
    io.err << kUsage;
    return 2;
  }
  const std::string_view path = args[0];
  const std::optional<std::string> text = read_file_arg(path, io);
  // read_file_arg has already written the reason.
  if (!text) return 1;
  auto input = core::read_insights_input(*text);
  if (!input.ok()) {
    io.err << "The insights input in " << path << " is not valid: " << input.error().detail
           << ".\n";
    return 1;
  }
  // The time of the run is passed in beside the input; it does not come from the file.
  io.out << core::write_insights_report(core::insights_report(*input, core::SystemWallClock().now()))
         << "\n";
  return 0;
}

}  // namespace kiv::tool
