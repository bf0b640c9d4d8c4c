// The program the process runner's tests start, on Linux and under wine
// alike; what it does is its first argument:
//   args ...             writes each further argument followed by a NUL
//   streams OUT ERR N    writes OUT to standard output, ERR to standard
//                        error, and exits with N
//   echo                 copies standard input to standard output
//   env NAME             writes the variable's value, or "(unset)"
//   hang                 waits for ever (the test ends it)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "core/src/base/win32/wide.h"
#endif

namespace {

void write_out(const std::string& text, std::FILE* stream) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

int child_main(const std::vector<std::string>& args) {
  const std::string mode = args.size() > 1 ? args[1] : "";
  if (mode == "args") {
    for (size_t i = 2; i < args.size(); ++i) write_out(args[i] + '\0', stdout);
    return 0;
  }
  if (mode == "streams" && args.size() == 5) {
    write_out(args[2], stdout);
    write_out(args[3], stderr);
    return std::atoi(args[4].c_str());
  }
  if (mode == "echo") {
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) write_out(std::string(buffer, n), stdout);
    return 0;
  }
  if (mode == "env" && args.size() == 3) {
    const char* value = std::getenv(args[2].c_str());
    write_out(value != nullptr ? value : "(unset)", stdout);
    return 0;
  }
  if (mode == "hang") {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  write_out("unknown mode\n", stderr);
  return 64;
}

}  // namespace

#ifdef _WIN32
// The wide entry point: the arguments as the command line gave them, Bangla
// included, rather than in the ANSI code page.
int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  return child_main(kiv::core::utf8_arguments(argc, argv));
}
#else
int main(int argc, char** argv) { return child_main(std::vector<std::string>(argv, argv + argc)); }
#endif
