/*
 * Fetches the announcement and runs each operation on broadcasts.json as load, change and save
 * under the state lock. A fetch holds the fetch lock throughout but takes the state lock only
 * after the request, so readers of the file do not wait for the network. The tray works in two
 * steps, tray_pending and then notify_tray, which checks everything again because the lock is let
 * go between them.
 */
#include "app/src/announce/broadcast_feed.h"

#include <algorithm>

#include "app/src/online/site.h"

namespace kiv::app {

namespace chr = std::chrono;

namespace {

constexpr std::string_view kFetchScope = "BroadcastFetch";
constexpr std::string_view kStateScope = "BroadcastState";

// A usable reply: what its announcement contributes, none included.
struct Usable {
  // Empty here means the site announces nothing, which clears the stored announcement. No Usable
  // at all means the request failed, which leaves the stored one alone.
  std::optional<Broadcast> broadcast;
};

}  // namespace

int64_t signed_unix_now(const core::WallClock& clock) {
  // floor rounds down before 1970 too: half a second before it gives -1, where a plain cast would
  // give 0.
  return chr::floor<chr::seconds>(clock.now().time_since_epoch()).count();
}

BroadcastFeed::BroadcastFeed(WebClient& web, NamedLocks& locks, const core::WallClock& clock, const Timeouts& timeouts,
                             std::filesystem::path data_folder, core::EnvLookup env)
    : web_(web),
      locks_(locks),
      clock_(clock),
      timeouts_(timeouts),
      data_folder_(std::move(data_folder)),
      env_(std::move(env)) {}

std::optional<Broadcast> BroadcastFeed::fetch() {
  LockResult fetching = locks_.acquire(kFetchScope, 0);
  if (!fetching) {
    // Someone else is fetching: answer from what is stored, write nothing.
    LockResult reading = locks_.acquire(kStateScope, timeouts_.broadcast_read_lock_ms);
    if (!reading) return std::nullopt;
    return current_broadcast(load_broadcast_state(data_folder_, clock_.now()), signed_unix_now(clock_));
  }

  std::optional<Usable> usable;
  const WebRequest request{.method = WebMethod::kGet,
                           .address = site_address(env_, kBroadcastsPath),
                           .timeout = timeouts_.broadcasts,
                           .body_limit = kBroadcastBodyLimit};
  if (const WebReply reply = app::fetch(web_, request); reply.outcome.is_reply()) {
    if (core::Result<Feed> feed = read_feed(reply.body); feed && feed_is_valid(*feed)) {
      usable = Usable{std::move(feed->broadcast)};
    }
  }

  LockResult writing = locks_.acquire(kStateScope, timeouts_.broadcast_write_lock_ms);
  if (!writing) return std::nullopt;
  BroadcastState state = load_broadcast_state(data_folder_, clock_.now());
  // Read after the request and the lock wait, so the announcement is judged and stamped at the
  // time it is stored.
  const int64_t now = signed_unix_now(clock_);
  if (usable) {
    // An announcement that fails the test is stored as none, but the reply still renews
    // fetched_at.
    if (usable->broadcast && !broadcast_is_valid(*usable->broadcast, now)) usable->broadcast.reset();
    state.cached = std::move(usable->broadcast);
    state.fetched_at = now;
    (void)save_broadcast_state(data_folder_, state);
  }
  // Answered from the state in memory, so a failed save does not change this answer.
  std::optional<Broadcast> answer = current_broadcast(state, now);
  writing.release();
  fetching.release();
  return answer;
}

void BroadcastFeed::dismiss(const std::string& id) {
  LockResult writing = locks_.acquire(kStateScope, timeouts_.broadcast_write_lock_ms);
  if (!writing) return;
  // Loaded under the lock, so ids added meanwhile by another process are kept by the save.
  BroadcastState state = load_broadcast_state(data_folder_, clock_.now());
  remember_id(state.dismissed, id);
  (void)save_broadcast_state(data_folder_, state);
}

std::optional<Broadcast> BroadcastFeed::tray_pending() {
  LockResult reading = locks_.acquire(kStateScope, timeouts_.broadcast_read_lock_ms);
  if (!reading) return std::nullopt;
  return cached_broadcast(load_broadcast_state(data_folder_, clock_.now()), signed_unix_now(clock_));
}

bool BroadcastFeed::notify_tray(const Broadcast& pending, const std::function<bool(const Broadcast&)>& show) {
  LockResult writing = locks_.acquire(kStateScope, timeouts_.broadcast_write_lock_ms);
  if (!writing) return false;
  BroadcastState state = load_broadcast_state(data_folder_, clock_.now());
  const int64_t now = signed_unix_now(clock_);
  // The stored announcement may have been replaced since the caller got pending.
  if (!state.cached || state.cached->id != pending.id) return false;
  if (now < state.fetched_at || now - state.fetched_at > kFreshFor) return false;
  if (std::find(state.notified.begin(), state.notified.end(), pending.id) != state.notified.end()) return false;
  if (!broadcast_is_valid(*state.cached, now)) return false;
  // Called with the state lock held, so two processes cannot both show the same notice. On false
  // nothing is recorded and a later call may try again.
  if (!show(*state.cached)) return false;
  remember_id(state.notified, pending.id);
  (void)save_broadcast_state(data_folder_, state);
  return true;
}

}  // namespace kiv::app
