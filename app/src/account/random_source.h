// The operating system's random source, behind a seam so that tests can
// make it fail. SystemRandom reads getrandom(2) on Linux and
// BCryptGenRandom on Windows (win32/). Any thread.
#pragma once

#include <cstdint>
#include <span>

namespace kiv::app {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Fills every byte, or gives false.
  [[nodiscard]] virtual bool fill(std::span<uint8_t> bytes) = 0;
};

class SystemRandom final : public RandomSource {
 public:
  [[nodiscard]] bool fill(std::span<uint8_t> bytes) override;
};

}  // namespace kiv::app
