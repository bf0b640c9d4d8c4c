#include "osk/src/platform.h"

#include <type_traits>

#include "core/src/base/file_io.h"
#include "core/src/platform/user_folder.h"
#include "osk/src/files.h"
#include "osk/src/position.h"

namespace kiv::osk {

std::optional<std::string> OskPlatform::environment(std::string_view name) {
  return core::process_environment()(name);
}

core::Result<std::string> OskPlatform::read_file(const std::filesystem::path& path) {
  return core::read_text_file(path, core::kMaxUserFileBytes);
}

core::Status OskPlatform::replace_file(const std::filesystem::path& path, std::string_view content) {
  return core::replace_file(path, content);
}

core::Status OskPlatform::write_file(const std::filesystem::path& path, std::string_view content) {
  return write_file_in_place(path, content);
}

void perform(const Effects& effects, OskPlatform& platform) {
  for (const Effect& effect : effects) {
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
