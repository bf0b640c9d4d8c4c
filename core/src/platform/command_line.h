// The Windows command line for an argument vector. Windows hands a program
// one string, which its C runtime (or CommandLineToArgvW) splits again;
// each argument is quoted so that it comes back exactly as given, whatever
// spaces, tabs, quotes or backslashes it holds (a model path, a folder
// with a space). The one quoting of every Windows start: the process
// runner's and the elevated start's parameters. Portable so that it is
// tested everywhere.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kiv::core {

// One argument after the program name, quoted only when it must be.
void append_quoted_argument(std::string& out, std::string_view arg);

// The arguments alone, separated by single spaces, as ShellExecuteExW's
// parameters take them.
std::string windows_arguments(std::span<const std::string> args);

// The program path first, always in quotes (a path holds no quote), then
// each argument. UTF-8 in, UTF-8 out.
std::string windows_command_line(std::string_view program, std::span<const std::string> args);

}  // namespace kiv::core
