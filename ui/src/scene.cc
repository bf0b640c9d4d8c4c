/*
 * Classifies scene items by the kind of content they hold.
 */
#include "ui/src/scene.h"

namespace kiv::ui {

std::uint32_t content_tag(const Content& content) {
  switch (content.index()) {
    // Tags follow the order of Content's alternatives, so reordering those changes them.
    case 0: return std::get<ShapeContent>(content).paint.fill ? 1 : 0;
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    default: return 5;
  }
}

// Case matters: a path ending in ".GIF" does not count.
bool is_gif_path(std::string_view path) { return path.ends_with(".gif"); }

bool is_animated(const SceneItem& item) {
  if (std::holds_alternative<MascotContent>(item.content)) return true;
  const auto* image = std::get_if<ImageContent>(&item.content);
  return image && is_gif_path(image->path);
}

}  // namespace kiv::ui
