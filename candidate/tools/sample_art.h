// Our own sticker for the snapshots and the benchmark: the strip shows its
// picture cell from the file like any installed sticker.
#pragma once

#include <filesystem>

#include "core/src/base/result.h"
#include "ui/src/renderer.h"
#include "ui/src/text_engine.h"

namespace kiv::candidate {

// A 200 x 100 PNG: a heart and a word on a coral tile, drawn by `renderer`
// with `text`'s layouts (the two of one platform).
core::Status write_sample_sticker(ui::TextEngine& text, ui::Renderer& renderer, const std::filesystem::path& path);

}  // namespace kiv::candidate
