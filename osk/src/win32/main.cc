// kiv-osk on Windows: the composition root. A windowed program; it reads
// no command line.
#include "osk/src/osk_main.h"
#include "osk/src/win32/win32_platform.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  kiv::osk::Win32Platform platform;
  return kiv::osk::osk_main(platform);
}
