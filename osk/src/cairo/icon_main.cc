// kiv_osk_icon FILE: writes the on-screen keyboard's .ico file, for the
// Windows build's resource.
#include <cstdio>
#include <memory>
#include <string_view>

#include "core/src/base/file_io.h"
#include "osk/src/cairo/icon.h"
#include "osk/src/files.h"
#include "ui/src/cairo/pango_text_engine.h"

// Exits with 2 for a wrong command line, 1 when the fonts, the drawing or the writing fails, and 0
// once the file is written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kiv_osk_icon FILE.ico\n");
    return 2;
  }
  auto text = kiv::ui::PangoTextEngine::create();
  if (!text) {
    std::fprintf(stderr, "kiv_osk_icon: the fonts cannot be read: %s\n", text.error().detail.c_str());
    return 1;
  }
  const kiv::core::Result<std::string> icon = kiv::osk::icon_file(**text);
  if (!icon) {
    std::fprintf(stderr, "kiv_osk_icon: the icon cannot be drawn: %s\n", icon.error().detail.c_str());
    return 1;
  }
  // The icon is complete in memory by now, so a failed drawing leaves an existing file untouched.
  // The argument is taken as UTF-8.
  const kiv::core::Status written = kiv::core::replace_file(kiv::osk::path_from_utf8(argv[1]), *icon);
  if (!written.ok()) {
    std::fprintf(stderr, "kiv_osk_icon: %s could not be written\n", argv[1]);
    return 1;
  }
  return 0;
}
