/*
 * Hands the bytes of the embedded page pack to the asset table's parser and returns its result
 * unchanged.
 */
#include "app/src/window/page_assets.h"

#include <cstdint>
#include <span>

namespace kiv::core::embedded {
std::span<const std::uint8_t> page_pack();
}  // namespace kiv::core::embedded

namespace kiv::app {

core::Result<AssetTable> embedded_page_assets() { return AssetTable::from_pack(core::embedded::page_pack()); }

}  // namespace kiv::app
