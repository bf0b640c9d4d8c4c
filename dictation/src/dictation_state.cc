#include "dictation/src/dictation_state.h"

#include <type_traits>

namespace kiv::dictation {

namespace {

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
    state.original = e.raw;
    state.text = e.text;
    state.status = e.warning ? *e.warning : std::string(kReady);
  }
  void operator()(const ErrorEvent& e) const { state.status = e.message; }
  void operator()(const CancelledEvent&) const { state.status = kCancelled; }
};

}  // namespace

EventStep apply_events(DictationState& state, std::span<const Event> events) {
  EventStep step;
  for (const Event& event : events) {
    std::visit(Apply{state}, event);
    step.any = true;
    step.final = step.final || is_final(event);
    step.result = step.result || std::holds_alternative<ResultEvent>(event);
  }
  if (step.final) state.recording = false;
  return step;
}

}  // namespace kiv::dictation
