#include "core/src/platform/command_line.h"

namespace kiv::core {

void append_quoted_argument(std::string& out, std::string_view arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    out += arg;
    return;
  }
  out += '"';
  size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there each must be doubled,
    // and the quote itself escaped.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  // The closing quote follows: the trailing backslashes are doubled.
  out.append(backslashes * 2, '\\');
  out += '"';
}

std::string windows_arguments(std::span<const std::string> args) {
  std::string out;
  for (const std::string& arg : args) {
    // Every argument adds at least its quotes: only the first finds none.
    if (!out.empty()) out += ' ';
    append_quoted_argument(out, arg);
  }
  return out;
}

std::string windows_command_line(std::string_view program, std::span<const std::string> args) {
  std::string out = "\"";
  out += program;
  out += '"';
  if (!args.empty()) out += ' ' + windows_arguments(args);
  return out;
}

}  // namespace kiv::core
