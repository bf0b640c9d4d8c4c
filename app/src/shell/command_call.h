// One call of a page command as the window shell delivers it: the name, the
// arguments and the responder through which it is answered exactly once.
//
// The shell builds the call on its main thread and hands it to the command
// dispatcher, which either leaves it untouched (a name it does not know; the
// shell then answers its own not-found error) or takes it over and answers
// it, at once or later from a task thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/src/base/json.h"

namespace kiv::app {

// A success carries one compact JSON value; a failure the error text that
// the page shows as it is.
struct Answer {
  bool ok = false;
  std::string value;

  static Answer success(std::string json) { return {true, std::move(json)}; }
  static Answer failure(std::string text) { return {false, std::move(text)}; }
  bool operator==(const Answer&) const = default;
};

// The text of a call whose responder was released without an answer.
inline constexpr std::string_view kDroppedAnswer =
    "Kiv ran into an internal error: the command ended without an answer.";

// Delivers the one answer of a call to the shell. Move-only; any thread may
// answer. A responder released unanswered answers kDroppedAnswer, so the
// page never waits for ever. A second answer is ignored.
class Responder {
 public:
  using Sink = std::function<void(Answer)>;

  explicit Responder(Sink sink) : sink_(std::move(sink)) {}
  Responder(Responder&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}
  Responder& operator=(Responder&& other) noexcept;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  void answer(Answer answer);
  bool answered() const { return !sink_; }

 private:
  void drop() noexcept;

  Sink sink_;  // empty once answered or moved from
};

// The raw form of a call's arguments (picture bytes), with its parameters
// in text headers, in the order they came.
struct RawBody {
  std::string bytes;
  std::vector<std::pair<std::string, std::string>> headers;

  // The first header of that name (compared exactly), or null.
  const std::string* header(std::string_view name) const;
};

// A raw call's header value as text: none when a byte of it is neither a
// tab nor within 32 to 126; else percent-decoded ("%" and two hex digits
// give that byte, any other "%" stays) and read as UTF-8, an invalid
// sequence becoming U+FFFD. The window's bridge reads a header with this
// too before it admits a call, so both see the same text.
std::optional<std::string> header_text(std::string_view value);

// A JSON object whose keys are the argument names (every command but two),
// or a raw body.
using Arguments = std::variant<core::json::Value, RawBody>;

struct CommandCall {
  std::string name;
  Arguments args;
  Responder responder;
};

// An empty JSON object, the arguments of a call that sends none.
core::json::Value no_arguments();

}  // namespace kiv::app
