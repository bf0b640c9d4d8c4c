// Re-sending a key the engine did not use, as the input events the system
// is asked to send: a press and a release of the virtual key. The
// InputSender seam performs them (SendInput on Windows; the simulated
// document applies them as an application would). UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kiv::tsf {

inline constexpr uint32_t kKeyEventExtended = 0x0001;  // KEYEVENTF_EXTENDEDKEY
inline constexpr uint32_t kKeyEventKeyUp = 0x0002;     // KEYEVENTF_KEYUP

// One keyboard input (scan code, time and extra information all 0).
struct KeyInput {
  uint16_t vk = 0;
  uint32_t flags = 0;

  friend bool operator==(const KeyInput&, const KeyInput&) = default;
};

class InputSender {
 public:
  virtual ~InputSender() = default;
  // Sends the inputs in one batch; the count the system accepted.
  virtual uint32_t send(std::span<const KeyInput> inputs) = 0;
};

// The press and the release; Page Up to Down (33-40), Insert and Delete
// (45, 46) are extended keys.
std::array<KeyInput, 2> key_events(uint16_t vk);

// Sends key_events(vk); the count of events sent.
uint32_t send_key(InputSender& sender, uint16_t vk);

}  // namespace kiv::tsf
