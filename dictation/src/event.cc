/*
 * Converts events to and from JSON through two tables that run parallel to the alternatives of
 * Event. parse_event finds the "type" member, looks up its position in kTypes and calls the reader
 * at the same position in kReaders; write_event goes the other way through the variant's index.
 * The members of the variants that have some come from the RecordTable specializations, which
 * reading and writing share.
 */
#include "dictation/src/event.h"

#include <array>
#include <span>

#include "core/src/base/json_fields.h"

namespace kiv::core::json {

using dictation::ErrorEvent;
using dictation::ResultEvent;
using dictation::StatusEvent;

template <>
struct RecordTable<StatusEvent> {
  static constexpr std::string_view kName = "StatusEvent";
  static constexpr bool kStrictArray = true;
  static std::span<const FieldDef<StatusEvent>> fields() {
    static const FieldDef<StatusEvent> k[] = {field<&StatusEvent::message>("message", kRequired)};
    return k;
  }
};

template <>
struct RecordTable<ResultEvent> {
  static constexpr std::string_view kName = "ResultEvent";
  static constexpr bool kStrictArray = true;
  static std::span<const FieldDef<ResultEvent>> fields() {
    // The order here is the order in which the members are written after "type". `warning` is not
    // marked required, so a result without it is still read and leaves the optional empty. The
    // array is static because the returned span only points to it.
    static const FieldDef<ResultEvent> k[] = {
        field<&ResultEvent::raw>("raw", kRequired),
        field<&ResultEvent::text>("text", kRequired),
        field<&ResultEvent::warning>("warning"),
    };
    return k;
  }
};

template <>
struct RecordTable<ErrorEvent> {
  static constexpr std::string_view kName = "ErrorEvent";
  static constexpr bool kStrictArray = true;
  static std::span<const FieldDef<ErrorEvent>> fields() {
    static const FieldDef<ErrorEvent> k[] = {field<&ErrorEvent::message>("message", kRequired)};
    return k;
  }
};

}  // namespace kiv::core::json

namespace kiv::dictation {

namespace json = core::json;

namespace {

// Reads one alternative from the whole object, "type" included, which has no field entry and is
// skipped like other unknown members. An alternative without a record table has nothing to read,
// so its members are not even checked for their type.
template <class E>
core::Result<Event> read_variant(const json::Value& object) {
  if constexpr (json::IsRecord<E>) {
    E event;
    if (core::Status st = json::read_record(object, event, 0); !st) return st.error();
    return Event(std::move(event));
  } else {
    return Event(E{});
  }
}

// The names and readers of Event's alternatives, in its order.
constexpr std::array<std::string_view, 6> kTypes = {"status", "recording", "processing",
                                                    "result", "error",     "cancelled"};
using Reader = core::Result<Event> (*)(const json::Value& object);
constexpr std::array<Reader, 6> kReaders = {
    read_variant<StatusEvent>, read_variant<RecordingEvent>, read_variant<ProcessingEvent>,
    read_variant<ResultEvent>, read_variant<ErrorEvent>,     read_variant<CancelledEvent>};
// Compares the counts only. A new alternative of Event needs its name and its reader at its own
// position in both tables, or events would be read or written as another type.
static_assert(kReaders.size() == std::variant_size_v<Event>);

}  // namespace

bool is_final(const Event& event) {
  return std::holds_alternative<ResultEvent>(event) || std::holds_alternative<ErrorEvent>(event) ||
         std::holds_alternative<CancelledEvent>(event);
}

// A ResultEvent, for example, has index 3, which gives "result".
std::string_view event_type(const Event& event) { return kTypes[event.index()]; }

core::Result<Event> parse_event(std::string_view text) {
  core::Result<json::Value> parsed = json::parse(text);
  if (!parsed) return parsed.take_error();
  const json::Value& object = *parsed;
  if (!object.is_object()) return json::type_error(object, "an event object");
  const json::Value* type = nullptr;
  // The scan goes on after the first "type", since stopping there would let a second one through.
  // `type` points into `parsed`, which lives until the function returns.
  for (const auto& [key, member] : object.members) {
    if (key != "type") continue;
    if (type != nullptr) return json::error_at("duplicate field `type`", member.end);
    type = &member;
  }
  if (type == nullptr) return json::error_at("missing field `type`", object.end);
  if (!type->is_string()) return json::type_error(*type, "a string");
  // The comparison is exact, so "Status" matches no name and ends in the unknown variant error,
  // which is given the list of names.
  for (size_t i = 0; i < kTypes.size(); ++i) {
    if (kTypes[i] == type->string) return kReaders[i](object);
  }
  return json::unknown_variant(*type, type->string, kTypes);
}

std::string write_event(const Event& event) {
  json::Writer writer;
  writer.begin_object();
  writer.key("type");
  writer.string(event_type(event));
  std::visit(
      [&writer](const auto& e) {
        // `e` is a const reference, so its type must be decayed before it can match a record
        // table. Variants without one add nothing: a CancelledEvent becomes {"type":"cancelled"}.
        if constexpr (json::IsRecord<std::decay_t<decltype(e)>>) json::write_fields(writer, e);
      },
      event);
  writer.end_object();
  return writer.take();
}

}  // namespace kiv::dictation
