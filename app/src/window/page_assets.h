// The page that the build embeds in the program (the page pack written by
// app/ui's build), as an asset table.
#pragma once

#include "app/src/window/asset_table.h"
#include "core/src/base/result.h"

namespace kiv::app {

core::Result<AssetTable> embedded_page_assets();

}  // namespace kiv::app
