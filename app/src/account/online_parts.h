// The online services a program's composition root owns, built in one
// place for `kiv` and `kiv-app`: the clocks, the time-outs, the platform's
// web client and named locks, the random source, the account and the
// announcement feed, all for one data folder. Lives until the process
// ends; its parts are shared by every thread of the program.
#pragma once

#include <filesystem>
#include <memory>

#include "app/src/account/account.h"
#include "app/src/announce/broadcast_feed.h"
#include "app/src/online/named_lock.h"
#include "app/src/online/timeouts.h"
#include "app/src/online/web_client.h"
#include "app/src/state/app_state.h"
#include "core/src/platform/clock.h"

namespace kiv::app {

struct OnlineParts {
  OnlineParts(const core::EnvLookup& env, const std::filesystem::path& data_folder);

  // The account, the feed and the wall clock, lent to AppState.
  void lend_to(AppServices& services);

  const core::SystemWallClock wall_clock;
  const core::SystemMonotonicClock monotonic_clock;
  const Timeouts timeouts;
  std::unique_ptr<WebClient> web;
  std::unique_ptr<NamedLocks> locks;
  SystemRandom random;
  Account account;
  BroadcastFeed broadcasts;
};

}  // namespace kiv::app
