/*
 * Asks tasklist for the "kiv.exe" processes, counts the lines of its answer to tell whether one
 * runs beside the caller, and separately joins arguments into one command line for Windows
 * programs.
 */
#include "app/src/update/process_runner.h"

#include <vector>

#include "core/src/base/utf.h"

namespace kiv::app {

std::optional<std::string> TasklistProcessList::kiv_processes() {
  const std::vector<std::string> args = {"/FI", "IMAGENAME eq kiv.exe", "/FO", "CSV", "/NH"};
  ProcessRun run = runner_.run("tasklist", args);
  if (!run.started) return std::nullopt;
  return std::move(run.output);
}

size_t count_kiv_lines(std::string_view listing) {
  size_t count = 0;
  size_t start = 0;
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

std::string windows_command_line(std::span<const std::string> args) {
  std::string line;
  for (const std::string& arg : args) {
    if (!line.empty()) line += ' ';
    // An argument without blanks or quotes goes in bare with its backslashes untouched, since they
    // are special only before a quote. An empty one must be quoted or it would vanish.
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
      line += arg;
      continue;
    }
    line += '"';
    size_t backslashes = 0;
    // Backslashes are held back until what follows is known: one before a quote becomes three and
    // then the quote, while one before a letter stays one.
    for (char c : arg) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      // Backslashes before a quote are doubled, and the quote escaped.
      line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
      backslashes = 0;
      line += c;
    }
    line.append(backslashes * 2, '\\');  // before the closing quote
    line += '"';
  }
  return line;
}

}  // namespace kiv::app
