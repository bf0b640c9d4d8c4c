/*
 * Hands the body to a std::thread and detaches it, catching std::system_error to report a failed
 * start.
 */
#include "candidate/src/detached_thread.h"

#include <system_error>
#include <thread>
#include <utility>

namespace kiv::candidate {

bool start_detached_thread(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace kiv::candidate
