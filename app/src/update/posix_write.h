// Writing a whole buffer to a file descriptor on Linux, past short writes
// and interrupted calls. Any thread.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace kiv::app {

// False, with errno set, when a write fails.
inline bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace kiv::app
