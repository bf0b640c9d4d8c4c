// The announcement record and the announcement endpoint's reply, with the
// two tests that decide whether they may be used.
//
// An announcement is judged afresh, against the local clock, every time it
// is taken from a reply, read back from broadcasts.json, answered to the
// page or shown as a tray notice, so it goes away by itself when it
// expires. Its texts are kept exactly as received; they are data, shown
// as plain text and never interpreted. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/src/base/json_fields.h"

namespace kiv::app {

struct Broadcast {
  std::string id;              // a UUID, 8-4-4-4-12 hex digits
  std::string title;           // at most 120 UTF-16 units, one line
  std::string body;            // at most 800 UTF-16 units
  std::string target_version;  // the release it is about: newer than ours
  std::string published_at;    // date-time texts
  std::string expires_at;

  bool operator==(const Broadcast&) const = default;
};

// The reply of "/api/kiv/broadcasts?platform=windows".
struct Feed {
  uint32_t protocol = 0;
  std::string server_time;
  std::optional<std::string> platform;
  std::optional<Broadcast> broadcast;
};

inline constexpr size_t kTitleLimit = 120;
inline constexpr size_t kBodyLimit = 800;
// How far ahead of the local clock an announcement may start.
inline constexpr int64_t kClockAllowance = 300;
// The longest life from publishedAt to expiresAt (30 days and 300 s).
inline constexpr int64_t kLongestLife = 2592300;

// Whether the announcement may be shown at `now` (whole seconds since
// 1970): dates that parse, a UUID id, a one-line title and a body within
// their limits and not blank, a target newer than this program, and now
// inside its life.
bool broadcast_is_valid(const Broadcast& broadcast, int64_t now);

// Whether this program understands the reply: protocol 1, platform
// "windows" exactly, and a server time that parses. The announcement in it
// is judged on its own.
bool feed_is_valid(const Feed& feed);

// The whole reply body as a Feed: white space around the object only.
core::Result<Feed> read_feed(std::string_view body);
// The compact form: the six keys in order, as broadcasts.json stores it
// and the page receives it.
std::string broadcast_json(const Broadcast& broadcast);

}  // namespace kiv::app

template <>
struct kiv::core::json::RecordTable<kiv::app::Broadcast> {
  static constexpr std::string_view kName = "Broadcast";
  static constexpr bool kStrictArray = true;
  static std::span<const FieldDef<kiv::app::Broadcast>> fields();
};

template <>
struct kiv::core::json::RecordTable<kiv::app::Feed> {
  static constexpr std::string_view kName = "Feed";
  static constexpr bool kStrictArray = true;
  static std::span<const FieldDef<kiv::app::Feed>> fields();
};
