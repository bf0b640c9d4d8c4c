// broadcasts.json: the last fetched announcement, shared by the settings
// window and the tray updater, with the ids the user dismissed and the ids
// the tray has shown. No copy lives in memory: every operation loads the
// file, works on it and saves it, under the "BroadcastState" named lock
// (broadcast_feed.h), which also makes the fixed temporary name
// broadcasts.tmp safe. A file that does not read counts as the default
// state and is set aside (broadcasts.json.bad-<time>) before anything can
// replace it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/src/announce/broadcast.h"
#include "core/src/base/result.h"
#include "core/src/platform/clock.h"

namespace kiv::app {

struct BroadcastState {
  std::optional<Broadcast> cached;  // from the last usable reply, if valid then
  int64_t fetched_at = 0;           // when that reply arrived, seconds since 1970
  std::vector<std::string> notified;   // shown as a tray notice, oldest first
  std::vector<std::string> dismissed;  // dismissed in the window, oldest first
};

// The id lists keep the newest this many.
inline constexpr size_t kRememberedIds = 100;
// A stored announcement is answered this long after the last usable reply.
inline constexpr int64_t kFreshFor = 300;

std::filesystem::path broadcasts_path(const std::filesystem::path& data_folder);

// The default state for a file that is missing or does not read; one that
// does not read is set aside, named by the local time of `now`.
BroadcastState load_broadcast_state(const std::filesystem::path& data_folder, core::WallTime now);

using RenameFile = core::Status (*)(const std::filesystem::path& from, const std::filesystem::path& to);
core::Status rename_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Compact JSON to broadcasts.tmp, then renamed over broadcasts.json. A
// failed write leaves broadcasts.json untouched; a failed rename leaves it
// old and broadcasts.tmp new. `rename` is for tests.
core::Status save_broadcast_state(const std::filesystem::path& data_folder, const BroadcastState& state,
                                  RenameFile rename = &rename_file);

// The stored announcement while it is fresh (fetchedAt <= now <=
// fetchedAt + 300) and valid at `now`.
std::optional<Broadcast> cached_broadcast(const BroadcastState& state, int64_t now);
// The same, unless the user dismissed its id (ids compare byte for byte).
std::optional<Broadcast> current_broadcast(const BroadcastState& state, int64_t now);

// Moves the id to the end of the list, never doubled, dropping the oldest
// beyond kRememberedIds.
void remember_id(std::vector<std::string>& list, const std::string& id);

}  // namespace kiv::app

template <>
struct kiv::core::json::RecordTable<kiv::app::BroadcastState> {
  static constexpr std::string_view kName = "BroadcastState";
  static constexpr bool kStrictArray = false;
  static std::span<const FieldDef<kiv::app::BroadcastState>> fields();
};
