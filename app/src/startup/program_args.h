// The process's command line as UTF-8 texts, the program path first. On
// Windows it is read from the system's wide command line, since main's
// arguments there are in the ANSI code page.
#pragma once

#include <string>
#include <vector>

namespace kiv::app {

std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace kiv::app
