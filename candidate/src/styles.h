// The five candidate styles that turn one candidate list into a laid-out
// scene, with the common finish (selection, struck words) and the extras
// tray (strip.h) after them. Items are appended in the order they are drawn
// within a layer and the reverse of the order clicks are tried in.
//
// build_style runs on the UI thread on every refresh of the candidate
// window.
#pragma once

#include "candidate/src/style.h"
#include "core/src/base/result.h"
#include "ui/src/canvas.h"

namespace kiv::candidate {

// Fails only when a text cannot be laid out even as a single space.
core::Result<CandidateLayout> build_style(ui::Canvas& canvas, const StyleInputs& in, ArtShelf& art);

}  // namespace kiv::candidate
