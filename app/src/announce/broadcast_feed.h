// Fetching announcements from the maker's site and the operations on
// broadcasts.json that the page and the tray updater run, under two named
// locks: "BroadcastFetch" (one fetch at a time per user) before
// "BroadcastState" (one reader or writer of the file at a time). While one
// caller fetches, every other answers at once from the stored state.
//
// Owned by the program's composition root; every method blocks (a request
// of up to 10 s, lock waits of up to 2 s) and runs on a worker thread, never
// on the window's event thread. Methods may run on several threads and in
// several processes at once. Nothing here reports a failure: the answer is
// simply none.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/src/announce/broadcast_state.h"
#include "app/src/online/named_lock.h"
#include "app/src/online/timeouts.h"
#include "app/src/online/web_client.h"
#include "core/src/platform/clock.h"
#include "core/src/platform/user_folder.h"

namespace kiv::app {

inline constexpr std::string_view kBroadcastsPath = "/api/kiv/broadcasts?platform=windows";
// A reply body past this many bytes is refused.
inline constexpr uint64_t kBroadcastBodyLimit = 65536;

// Whole seconds since 1970 from the clock, negative before 1970.
int64_t signed_unix_now(const core::WallClock& clock);

class BroadcastFeed {
 public:
  // `env` gives KIV_SITE, read afresh for every request.
  BroadcastFeed(WebClient& web, NamedLocks& locks, const core::WallClock& clock, const Timeouts& timeouts,
                std::filesystem::path data_folder, core::EnvLookup env);

  // One fetch attempt unless another is running; stores a usable reply and
  // answers the current announcement (not one the user dismissed).
  std::optional<Broadcast> fetch();

  // Adds the id, as given, to the dismissed ids.
  void dismiss(const std::string& id);

  // The tray's view after a fetch: the stored announcement while fresh and
  // valid, dismissed or not.
  std::optional<Broadcast> tray_pending();

  // Shows the tray notice for `pending` when it is still the stored one,
  // fresh, valid and not yet shown; `show` gives whether the system took
  // the balloon, and only then is the id recorded as shown. Gives the same.
  bool notify_tray(const Broadcast& pending, const std::function<bool(const Broadcast&)>& show);

 private:
  WebClient& web_;
  NamedLocks& locks_;
  const core::WallClock& clock_;
  const Timeouts& timeouts_;
  const std::filesystem::path data_folder_;
  const core::EnvLookup env_;
};

}  // namespace kiv::app
