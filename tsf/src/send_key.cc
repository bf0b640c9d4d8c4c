/*
 * Turns one virtual key into a press and a release and hands both to the sender in a single call.
 */
#include "tsf/src/send_key.h"

namespace kiv::tsf {

std::array<KeyInput, 2> key_events(uint16_t vk) {
  // Delete (46) gives the flags 1 and 3, the letter A (65) gives 0 and 2.
  const bool extended = (vk >= 33 && vk <= 40) || vk == 45 || vk == 46;
  const uint32_t flags = extended ? kKeyEventExtended : 0;
  return {KeyInput{vk, flags}, KeyInput{vk, flags | kKeyEventKeyUp}};
}

uint32_t send_key(InputSender& sender, uint16_t vk) {
  const std::array<KeyInput, 2> events = key_events(vk);
  return sender.send(events);
}

}  // namespace kiv::tsf
