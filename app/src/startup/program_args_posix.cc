/*
 * Copies the argc entries of argv unchanged into strings.
 */
#include "app/src/startup/program_args.h"

namespace kiv::app {

std::vector<std::string> program_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace kiv::app
