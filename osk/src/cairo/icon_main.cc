// kiv_osk_icon FILE: writes the on-screen keyboard's .ico file, for the
// Windows build's resource.
#include <cstdio>
#include <string_view>

#include "core/src/base/file_io.h"
#include "osk/src/cairo/icon.h"
#include "osk/src/files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kiv_osk_icon FILE.ico\n");
    return 2;
  }
  const kiv::core::Status written =
      kiv::core::replace_file(kiv::osk::path_from_utf8(argv[1]), kiv::osk::icon_file());
  if (!written.ok()) {
    std::fprintf(stderr, "kiv_osk_icon: %s could not be written\n", argv[1]);
    return 1;
  }
  return 0;
}
