// kiv-osk on an X display: the composition root. Reads no command line.
#include "osk/src/osk_main.h"
#include "osk/src/x11/x11_platform.h"

int main() {
  kiv::osk::X11Platform platform;
  return kiv::osk::osk_main(platform);
}
