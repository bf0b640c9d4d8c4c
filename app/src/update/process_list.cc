/*
 * Tells whether a second "kiv.exe" runs by fetching a process list as text and counting the lines
 * that hold the name.
 */
#include "app/src/update/process_list.h"

#include <vector>

#include "core/src/base/utf.h"

namespace kiv::app {

std::optional<std::string> TasklistProcessList::kiv_processes() {
  const std::vector<std::string> args = {"/FI", "IMAGENAME eq kiv.exe", "/FO", "CSV", "/NH"};
  ToolRun run = tools_.run(Tool::kTasklist, args, true);
  if (!run.started) return std::nullopt;
  return std::move(run.output);
}

size_t count_kiv_lines(std::string_view listing) {
  size_t count = 0;
  size_t start = 0;
  // The <= lets text after the last line feed count as a line: in "a\nkiv.exe", 9 characters long,
  // the second line starts at 2, and then start becomes 10 and the loop ends.
  while (start <= listing.size()) {
    size_t end = listing.find('\n', start);
    if (end == std::string_view::npos) end = listing.size();
    if (core::ascii_lowercase(listing.substr(start, end - start)).find("kiv.exe") != std::string::npos) ++count;
    start = end + 1;
  }
  return count;
}

bool app_is_running(ProcessList& processes) {
  const std::optional<std::string> listing = processes.kiv_processes();
  return listing && count_kiv_lines(*listing) >= 2;
}

}  // namespace kiv::app
