// On Windows the data folder under APPDATA is the user's own: its access
// list keeps other users out, so the account files take the house's one
// replacing write.
#include "app/src/account/private_file.h"
#include "core/src/base/file_io.h"

namespace kiv::app {

core::Status replace_private_file(const std::filesystem::path& path, std::string_view content) {
  return core::replace_file(path, content);
}

}  // namespace kiv::app
