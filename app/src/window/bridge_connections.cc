/*
 * Keeps one entry per connection from opened() to closed(), and names those to end without closing
 * anything itself. A request moves its entry between two states: waiting for a head, with a
 * deadline, and running, without one. An entry named for ending is marked `ended` and stays in the
 * map until closed(), so it is neither counted nor named again.
 */
#include "app/src/window/bridge_connections.h"

#include <algorithm>

namespace kiv::app {

std::vector<ConnectionBook::Id> ConnectionBook::opened(Id id, core::MonotonicTime now, const Waiting& waiting) {
  // Inserted before the counts are taken, so both include the newcomer. end_while then lowers them
  // as it marks entries.
  entries_[id] = Entry{false, false, false, now + limits_.outsider_head, now};
  std::vector<Id> ended;
  size_t outside = outsiders();
  size_t all = open();
  // Without a `waiting` callback, a connection that runs no request counts as quiet.
  const auto quiet = [&](Id other, const Entry& entry) { return !entry.running && !(waiting && waiting(other)); };
  // Ends, oldest first, the outsiders `pick` names while `more` holds.
  const auto end_while = [&](const auto& more, const auto& pick) {
    // Map order is id order, hence oldest first. The newcomer itself is never picked.
    for (auto& [other, entry] : entries_) {
      if (!more()) return;
      if (entry.in_session || entry.ended || other == id || !pick(other, entry)) continue;
      entry.ended = true;
      ended.push_back(other);
      --outside;
      --all;
    }
  };
  // With a cap of 2 and a grace of 1 s, a third connection after 999 ms ends none; a fourth at 1 s
  // ends the first two.
  end_while([&] { return outside > limits_.max_outsiders; },
            [&](Id other, const Entry& entry) { return now - entry.opened_at >= limits_.grace && quiet(other, entry); });
  const auto crowded = [&] { return all > limits_.crowded; };
  // Quiet outsiders go first; the second pass finds work just when the first could not free
  // enough.
  end_while(crowded, quiet);
  end_while(crowded, [](Id, const Entry&) { return true; });
  return ended;
}

void ConnectionBook::head_arrived(Id id, bool in_session) {
  const auto found = entries_.find(id);
  // A notice may arrive after closed(), so an unknown id is ignored.
  if (found == entries_.end()) return;
  found->second.deadline.reset();
  found->second.running = true;
  found->second.in_session = found->second.in_session || in_session;
}

void ConnectionBook::answered(Id id, core::MonotonicTime now) {
  const auto found = entries_.find(id);
  if (found == entries_.end()) return;
  Entry& entry = found->second;
  entry.running = false;
  // The session's limit holds even if the latest request lacked the session, since in_session is
  // never cleared.
  entry.deadline = now + (entry.in_session ? limits_.session_head : limits_.outsider_head);
}

void ConnectionBook::closed(Id id) { entries_.erase(id); }

std::vector<ConnectionBook::Id> ConnectionBook::overdue(core::MonotonicTime now) {
  std::vector<Id> ended;
  for (auto& [id, entry] : entries_) {
    // A deadline equal to `now` is already overdue, so waking exactly at next_deadline() finds it.
    if (entry.ended || !entry.deadline || *entry.deadline > now) continue;
    entry.ended = true;
    ended.push_back(id);
  }
  return ended;
}

std::optional<core::MonotonicTime> ConnectionBook::next_deadline() const {
  std::optional<core::MonotonicTime> next;
  for (const auto& [id, entry] : entries_) {
    // Counting ended entries would keep returning a past time until the server closed them.
    if (entry.ended || !entry.deadline) continue;
    if (!next || *entry.deadline < *next) next = entry.deadline;
  }
  return next;
}

size_t ConnectionBook::open() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const auto& item) { return !item.second.ended; }));
}

size_t ConnectionBook::outsiders() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& item) {
    return !item.second.in_session && !item.second.ended;
  }));
}

}  // namespace kiv::app
