// A value built once, on first use, by whichever thread needs it first.
// Threads that ask while it is being built wait for it and then share it;
// once built it never changes. A build that throws leaves the cell empty
// for the next caller.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

namespace kiv::app {

template <class T>
class OnceCell {
 public:
  // The value, built by `build()` when the cell is still empty.
  template <class Build>
  const T& get_or_init(Build&& build) {
    std::call_once(once_, [&] {
      value_.emplace(std::forward<Build>(build)());
      ready_.store(true, std::memory_order_release);
    });
    return *value_;
  }

  // The value when it has been built, else null. Never waits.
  const T* get() const { return ready_.load(std::memory_order_acquire) ? &*value_ : nullptr; }

 private:
  std::once_flag once_;
  std::optional<T> value_;
  std::atomic<bool> ready_{false};
};

}  // namespace kiv::app
