/*
 * Folds the worker's events into the dictation state, in order, so a later status replaces an
 * earlier one. Result texts pass through `insertable_text` before they are stored, and
 * `apply_events` tells the caller what the batch contained.
 */
#include "dictation/src/dictation_state.h"

#include <type_traits>

#include "core/src/base/utf.h"

namespace kiv::dictation {

namespace {

// Keeps line breaks but drops other control characters, tab included, and the bidirectional
// controls, which could reorder the text around them.
bool kept_in_documents(char32_t c) {
  if (c == U'\n' || c == U'\r') return true;
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  return !((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069));
}

struct Apply {
  DictationState& state;
  void operator()(const StatusEvent& e) const { state.status = e.message; }
  void operator()(const RecordingEvent&) const {
    state.recording = true;
    state.status = kListening;
  }
  void operator()(const ProcessingEvent&) const {
    state.recording = false;
    state.status = kTranscribing;
  }
  void operator()(const ResultEvent& e) const {
    state.original = insertable_text(e.raw);
    state.text = insertable_text(e.text);
    // A warning replaces the ready message, but the result text is stored either way.
    state.status = e.warning ? *e.warning : std::string(kReady);
  }
  void operator()(const ErrorEvent& e) const { state.status = e.message; }
  void operator()(const CancelledEvent&) const { state.status = kCancelled; }
};

}  // namespace

std::string insertable_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    // Decoding advances `pos`; the loop has no step of its own.
    const char32_t c = core::decode_utf8(text, pos);
    if (kept_in_documents(c)) core::append_utf8(out, c);
  }
  return out;
}

EventStep apply_events(DictationState& state, std::span<const Event> events) {
  EventStep step;
  for (const Event& event : events) {
    std::visit(Apply{state}, event);
    step.any = true;
    step.final = step.final || is_final(event);
    step.result = step.result || std::holds_alternative<ResultEvent>(event);
  }
  // The result, error and cancel handlers leave `recording` alone. Clearing it after the loop
  // means a recording event later in the same batch cannot leave it set.
  if (step.final) state.recording = false;
  return step;
}

}  // namespace kiv::dictation
