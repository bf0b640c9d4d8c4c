// For the X11 tests and benchmarks: an Xvfb server of their own, stopped
// when its handle goes, whatever the outcome, and dying with the test
// (it is a ChildProcess), and a wait on what the server shows. POSIX only.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace kiv::core::testing {

class ChildProcess;

// Polls `ready` every few milliseconds until it holds or `deadline` has
// passed; true when it held. For conditions of an X server, which a test
// can only ask about.
bool wait_until(const std::function<bool()>& ready,
                std::chrono::milliseconds deadline = std::chrono::seconds(10));

// An Xvfb server on a free display (chosen by the server, -displayfd),
// with no window manager.
class Xvfb {
 public:
  explicit Xvfb(int width = 1920, int height = 1080);
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // ":N", empty when the server did not start.
  const std::string& display() const { return display_; }

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string display_;
};

}  // namespace kiv::core::testing
