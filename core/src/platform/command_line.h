// The Windows command line for an argument vector. Windows hands a program
// one string, which its C runtime splits again; each argument is quoted so
// that it comes back exactly as given, whatever spaces, quotes or
// backslashes it holds (a model path, say). Portable so it can be tested
// here; used by the Windows launcher.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kiv::dictation {

// One argument after the program name, quoted only when it must be.
void append_quoted_argument(std::string& out, std::string_view arg);

// The program path first, always in quotes (a path holds no quote), then
// each argument, separated by single spaces. UTF-8 in, UTF-8 out.
std::string windows_command_line(std::string_view program, std::span<const std::string> args);

}  // namespace kiv::dictation
