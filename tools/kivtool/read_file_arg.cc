#include <ostream>

#include "core/src/base/file_io.h"
#include "tools/kivtool/commands.h"

namespace kiv::tool {

std::optional<std::string> read_file_arg(std::string_view path, Io io) {
  core::FileText file = core::read_text_file(std::string(path));
  if (file.ok()) return std::move(file.text);
  io.err << "Could not read " << path
         << (file.error == core::ReadError::Missing        ? ": the file does not exist.\n"
             : file.error == core::ReadError::NotUtf8      ? ": the file is not UTF-8 text.\n"
             : file.error == core::ReadError::AccessDenied ? ": access is denied.\n"
                                                           : ".\n");
  return std::nullopt;
}

}  // namespace kiv::tool
