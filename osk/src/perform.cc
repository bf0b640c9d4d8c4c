/*
 * Turns a list of effects into calls on the platform, one after the other in list order. Only Save
 * goes elsewhere, to save_position, which comes back to the platform for the corner and the file.
 */
#include "osk/src/perform.h"

#include <type_traits>

#include "osk/src/position.h"

namespace kiv::osk {

void perform(const Effects& effects, OskPlatform& platform) {
  for (const Effect& effect : effects) {
    // The decay strips const and the reference from the type of `e`; without it no comparison
    // would match. The final assertion depends on E, so it stops the build only when an effect
    // type has no branch.
    std::visit(
        [&platform](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, Capture>) platform.capture();
          else if constexpr (std::is_same_v<E, ReleaseCapture>) platform.release_capture();
          else if constexpr (std::is_same_v<E, Invalidate>) platform.invalidate();
          else if constexpr (std::is_same_v<E, Send>) platform.send_input(e.records);
          else if constexpr (std::is_same_v<E, SetRect>) platform.set_window_rect(e.rect);
          else if constexpr (std::is_same_v<E, Save>) save_position(platform);
          else if constexpr (std::is_same_v<E, Destroy>) platform.destroy_window();
          else if constexpr (std::is_same_v<E, Quit>) platform.quit();
          else static_assert(sizeof(E) == 0, "every effect has a role");
        },
        effect);
  }
}

}  // namespace kiv::osk
