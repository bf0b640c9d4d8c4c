// Which of the bridge's connections to end, and when. The bridge listens on
// loopback, where any local process may connect without the window's key;
// such a process must not be able to hold the server's connections (each
// one a thread) and so keep the window's own page out:
//   - a connection is an outsider until a request on it carries the
//     session cookie or spends the launch key. Beyond `max_outsiders` open
//     at once, a new connection ends the oldest outsiders that have been
//     quiet (no bytes waiting to be read, no request being served) for
//     `grace` since they opened. A younger one is left its moment to speak:
//     the page's own connection, whose head the browser sends as soon as it
//     is connected, can be slow to send it on a busy machine, and no bridge
//     can tell it from an idle crowd's then. Beyond `crowded` connections
//     open at all, the server's own limit is near: each new one ends the
//     oldest quiet outsider however young, or the oldest outsider when none
//     is quiet;
//   - every request's head must be whole by a deadline: an outsider's
//     within `outsider_head` of opening, a session connection's within
//     `session_head` of its previous answer. A head that trickles in a byte
//     at a time is ended as surely as a silent one, which the server's own
//     idle limit cannot do (every byte restarts it);
//   - while a request is being read or answered there is no deadline here:
//     a call may wait minutes for its command, an event stream stays open.
//
// Plain bookkeeping over connection ids and times, not thread-safe: the
// bridge calls it under its own lock from the server's threads and its
// watchdog, and ends the connections it names.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "core/src/platform/clock.h"

namespace kiv::app {

struct ConnectionLimits {
  std::chrono::milliseconds session_head;
  std::chrono::milliseconds outsider_head;
  size_t max_outsiders;
  std::chrono::milliseconds grace;
  size_t crowded;
};

class ConnectionBook {
 public:
  // Ids grow with each connection opened, so the smallest is the oldest.
  using Id = uint64_t;

  explicit ConnectionBook(ConnectionLimits limits) : limits_(limits) {}

  // Whether bytes are waiting to be read on a connection.
  using Waiting = std::function<bool(Id)>;

  // A new connection; gives the outsiders to end now, as above, oldest
  // first.
  std::vector<Id> opened(Id id, core::MonotonicTime now, const Waiting& waiting = {});
  // A request's head is whole: no deadline until it has been answered.
  // `in_session` when it carried the session; a connection stays in the
  // session once it has been.
  void head_arrived(Id id, bool in_session);
  // The request is over (answered or abandoned): the next head's deadline
  // starts now.
  void answered(Id id, core::MonotonicTime now);
  // The server has closed the connection; its id is free of the book.
  void closed(Id id);

  // The connections whose head is overdue at `now`. A connection is given
  // to be ended once, by this or by opened(), and then no longer counts.
  std::vector<Id> overdue(core::MonotonicTime now);
  // The earliest deadline still running, if any.
  std::optional<core::MonotonicTime> next_deadline() const;
  // Outsiders open and not yet ended.
  size_t outsiders() const;
  // Connections open and not yet ended, in the session or not.
  size_t open() const;

 private:
  struct Entry {
    bool in_session = false;
    bool ended = false;
    bool running = false;  // a head has arrived and is not yet answered
    std::optional<core::MonotonicTime> deadline;  // none while a request runs
    core::MonotonicTime opened_at;
  };

  ConnectionLimits limits_;
  std::map<Id, Entry> entries_;
};

}  // namespace kiv::app
