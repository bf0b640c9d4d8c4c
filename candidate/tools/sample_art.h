// Our own sticker for the snapshots and the benchmark: the strip shows its
// picture cell from the file like any installed sticker.
#pragma once

#include <filesystem>

#include "core/src/base/result.h"
#include "ui/src/text_engine.h"

namespace kiv::candidate {

// A 200 x 100 PNG: a heart and a word on a coral tile. `text` must be a
// PangoTextEngine (its layouts are drawn with cairo).
core::Status write_sample_sticker(ui::TextEngine& text, const std::filesystem::path& path);

}  // namespace kiv::candidate
