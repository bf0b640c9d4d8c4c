// Starts a detached std::thread running `body`; false when the system has
// no thread to give. The pop-ups' background work (the emoji renderer, the
// clipboard-history reader) starts its threads through this unless a test
// or the platform gives its own starter.
#pragma once

#include <functional>

namespace kiv::candidate {

bool start_detached_thread(std::function<void()> body);

}  // namespace kiv::candidate
