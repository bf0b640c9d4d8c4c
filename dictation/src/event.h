// The worker's reports: one JSON object per line on its standard output,
// told apart by the member "type". Pure values; any thread may use them.
//
// Read strictly: one object with "type" anywhere in it (one of the six
// names, case as shown); members the variant does not have are skipped; a
// missing required member, a member of the wrong type, a member given twice,
// an unknown "type" or anything but whitespace after the object make the
// text no event. Written compact with "type" first, then the variant's
// members in the order below; a result's `warning` is always written, null
// when there is none. The companion program passes install progress on to
// its page in the written form.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/src/base/result.h"

namespace kiv::dictation {

// A progress or state message to show.
struct StatusEvent {
  std::string message;
  bool operator==(const StatusEvent&) const = default;
};
// The microphone is open and the worker listens.
struct RecordingEvent {
  bool operator==(const RecordingEvent&) const = default;
};
// Recording has ended; the transcript is being computed.
struct ProcessingEvent {
  bool operator==(const ProcessingEvent&) const = default;
};
// Final: the transcript as recognised (`raw`) and as to insert (`text`).
struct ResultEvent {
  std::string raw;
  std::string text;
  std::optional<std::string> warning;  // shown in place of the ready state
  bool operator==(const ResultEvent&) const = default;
};
// Final: what went wrong.
struct ErrorEvent {
  std::string message;
  bool operator==(const ErrorEvent&) const = default;
};
// Final: the dictation was cancelled.
struct CancelledEvent {
  bool operator==(const CancelledEvent&) const = default;
};

using Event = std::variant<StatusEvent, RecordingEvent, ProcessingEvent, ResultEvent, ErrorEvent,
                           CancelledEvent>;

// Result, Error and Cancelled end a dictation.
bool is_final(const Event& event);

// The value of "type" for the event's variant.
std::string_view event_type(const Event& event);

// One line of the worker's output (without its line end) as an event, or
// what made it none.
core::Result<Event> parse_event(std::string_view text);

std::string write_event(const Event& event);

}  // namespace kiv::dictation
