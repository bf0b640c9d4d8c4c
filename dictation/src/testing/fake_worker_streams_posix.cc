// The fake worker's streams on Linux: write(2) and poll(2) on descriptors
// 0 to 2, and the holder a fork that keeps them.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "dictation/src/testing/fake_worker_streams.h"

namespace kiv::dictation::testing {

void prepare_streams() {}

void write_stream(Stream stream, std::string_view bytes) {
  const int fd = stream == Stream::kOutput ? 1 : 2;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

InputRead read_input_byte(char& byte, long limit_ms) {
  for (;;) {
    pollfd in{0, POLLIN, 0};
    const int ready = ::poll(&in, 1, limit_ms < 0 ? -1 : static_cast<int>(limit_ms));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return InputRead::kEnd;
    if (ready == 0) return InputRead::kTimeout;
    const ssize_t n = ::read(0, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 ? InputRead::kByte : InputRead::kEnd;
  }
}

// A fork needs no program: the child holds the descriptors it inherited.
std::optional<long> start_output_holder() {
  const pid_t pid = ::fork();
  if (pid == 0) hold_output();
  if (pid < 0) return std::nullopt;
  return static_cast<long>(pid);
}

void hold_output() {
  for (;;) ::pause();
}

}  // namespace kiv::dictation::testing
