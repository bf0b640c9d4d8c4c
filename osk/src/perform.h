// What an adapter does with the effects of a ClickController: each is one
// role of the platform, performed in order, except Save, which writes the
// window's corner to the position file (position.h). Kept apart from the
// port itself, which the position file's reads and writes go through.
// UI thread only.
#pragma once

#include "osk/src/controller.h"
#include "osk/src/platform.h"

namespace kiv::osk {

void perform(const Effects& effects, OskPlatform& platform);

}  // namespace kiv::osk
