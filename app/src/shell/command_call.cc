/*
 * Holds a call's responder to one answer at most by emptying the sink before it runs, and reads
 * the headers of a raw call.
 */
#include "app/src/shell/command_call.h"

#include "core/src/base/percent.h"
#include "core/src/base/utf.h"

namespace kiv::app {

Responder& Responder::operator=(Responder&& other) noexcept {
  if (this != &other) {
    // Answers the call held until now with the failure text; overwriting its sink alone would
    // leave that call without an answer.
    drop();
    sink_ = std::exchange(other.sink_, nullptr);
  }
  return *this;
}

Responder::~Responder() { drop(); }

void Responder::drop() noexcept {
  if (!sink_) return;
  Sink sink = std::exchange(sink_, nullptr);
  // Runs inside destructors: a sink that fails here has nobody to tell.
  try {
    sink(Answer::failure(std::string(kDroppedAnswer)));
  } catch (...) {
  }
}

void Responder::answer(Answer answer) {
  if (!sink_) return;
  // Emptied first, so that a sink that comes back to this responder finds it answered.
  Sink sink = std::exchange(sink_, nullptr);
  sink(std::move(answer));
}

const std::string* RawBody::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return &value;
  }
  return nullptr;
}

std::optional<std::string> header_text(std::string_view value) {
  for (const char c : value) {
    // Where char is signed, bytes from 128 up are negative and fail c < 32; where it is unsigned,
    // they fail c > 126.
    if (c != '\t' && (c < 32 || c > 126)) return std::nullopt;
  }
  return core::lossy_utf8(core::percent_decode(value));
}

core::json::Value no_arguments() {
  core::json::Value v;
  v.type = core::json::Type::Object;
  return v;
}

}  // namespace kiv::app
