/*
 * Builds the name that processes must compute alike to meet on the same lock, and turns a path
 * into the UTF-8 text that is hashed into it.
 */
#include "app/src/online/named_lock.h"

#include "app/src/online/digest.h"
#include "core/src/base/utf.h"

namespace kiv::app {

std::string mutex_name(std::string_view scope, std::string_view data_folder_utf8) {
  if (scope == "Install") return "Global\\KivKeyboardInstall-machine";
  // The hash turns a path of whatever length into 64 hex digits, free of separators that would
  // break a file name.
  return "Local\\KivKeyboard" + std::string(scope) + "-" + sha256_hex(data_folder_utf8);
}

std::string path_text(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::wstring& native = path.native();
  return core::utf16_to_utf8(std::u16string_view(
      reinterpret_cast<const char16_t*>(native.data()), native.size()));
#else
  return core::lossy_utf8(path.native());
#endif
}

}  // namespace kiv::app
