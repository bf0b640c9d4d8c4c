/*
 * Supplies the port's default environment and file roles by handing them to the core library and
 * to write_file_in_place; an adapter or a fake may override them.
 */
#include "osk/src/platform.h"

#include "core/src/base/file_io.h"
#include "core/src/platform/user_folder.h"
#include "osk/src/files.h"

namespace kiv::osk {

std::optional<std::string> OskPlatform::environment(std::string_view name) {
  return core::process_environment()(name);
}

core::Result<std::string> OskPlatform::read_file(const std::filesystem::path& path) {
  // The size limit is passed here, so callers such as restore_position need none.
  return core::read_text_file(path, core::kMaxUserFileBytes);
}

core::Status OskPlatform::replace_file(const std::filesystem::path& path, std::string_view content) {
  return core::replace_file(path, content);
}

core::Status OskPlatform::write_file(const std::filesystem::path& path, std::string_view content) {
  return write_file_in_place(path, content);
}

}  // namespace kiv::osk
