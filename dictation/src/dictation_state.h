// What a dictation shows while it runs, and the step that applies the
// worker's events to it. Pure; the text service owns one DictationState
// per instance, on the host application's UI thread, and runs the step on
// each timer tick with what poll_events answered. Its timer, card and
// insertion are its own.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "dictation/src/event.h"

namespace kiv::dictation {

// The shown states, as the user reads them.
inline constexpr std::string_view kOpeningMicrophone = "Opening microphone\u2026";
inline constexpr std::string_view kListening = "Listening\u2026 click mic to stop \u00b7 Esc cancels";
inline constexpr std::string_view kProcessingLocally = "Processing locally\u2026";  // "stop" sent
inline constexpr std::string_view kTranscribing = "Transcribing locally\u2026";
inline constexpr std::string_view kReady = "Ready \u00b7 click text to insert";
inline constexpr std::string_view kCancelled = "Cancelled";

struct DictationState {
  std::string status;    // shown while there is no result
  std::string text;      // the last result's text to insert; empty: no result
  std::string original;  // the last result's raw transcript
  bool recording = false;  // the microphone is open: a click sends "stop"
};

struct EventStep {
  bool any = false;     // at least one event arrived: redraw
  bool final = false;   // a final event arrived: stop the timer, release the worker
  bool result = false;  // a result arrived: the text service may insert it
};

// Applies the events in order; all of them count, also those after a final
// event in the same batch. A result's texts are kept as insertable_text
// makes them: both may go into a document.
EventStep apply_events(DictationState& state, std::span<const Event> events);

// A transcript as it may go into a document: the C0 and C1 controls and
// DEL are dropped except the line feed and the carriage return that break
// its lines, and so are the bidirectional embeddings, overrides and
// isolates (U+202A-U+202E, U+2066-U+2069), which would turn the text
// around it; the joiners and the direction marks stay. A malformed byte
// becomes U+FFFD.
std::string insertable_text(std::string_view text);

}  // namespace kiv::dictation
