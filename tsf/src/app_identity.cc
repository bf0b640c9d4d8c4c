/*
 * Cuts an executable's path down to its file name and derives the lower-cased id and the name from
 * it.
 */
#include "tsf/src/app_identity.h"

#include "core/src/base/unicode.h"

namespace kiv::tsf {

AppIdentity app_identity(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  AppIdentity app;
  // A path that ends in a separator stops here too, so name[0] below has a character to read.
  if (file.empty()) return app;
  app.id = core::to_lower_full(file);
  // A name that starts with its only dot has no extension.
  const size_t dot = file.rfind('.');
  app.name = std::string(dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot));
  if (app.name[0] >= 'a' && app.name[0] <= 'z') app.name[0] = static_cast<char>(app.name[0] - 32);
  return app;
}

AppIdentity current_app(ProcessInfo& process) {
  const std::optional<std::string> path = process.executable_path();
  return path ? app_identity(*path) : AppIdentity{};
}

}  // namespace kiv::tsf
