// The on-screen keyboard's painter on Windows: draws the core's paint plan
// with GDI into a memory device context (the back buffer), creating the
// fonts, pen and brushes the plan needs and deleting them before it
// returns, none of them while still selected. UI thread only.
#pragma once

#include "osk/src/paint.h"
#include "sdk/win32/windows_prelude.h"

namespace kiv::osk {

void draw_plan(HDC dc, const PaintPlan& plan);

}  // namespace kiv::osk
