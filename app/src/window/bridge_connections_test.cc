#include "app/src/window/bridge_connections.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kiv::app {
namespace {

using std::chrono::seconds;
using Ids = std::vector<ConnectionBook::Id>;

using std::chrono::milliseconds;

const core::MonotonicTime kStart{seconds(100)};
// At most two outsiders, given a second to speak while at most five are open.
constexpr ConnectionLimits kLimits{seconds(30), seconds(3), 2, seconds(1), 5};

TEST(ConnectionBookTest, BeyondTheCapTheOldestQuietOutsiderGoesOnceItHadItsMoment) {
  ConnectionBook book(kLimits);
  EXPECT_EQ(book.opened(1, kStart), Ids{});
  EXPECT_EQ(book.opened(2, kStart), Ids{});
  // Young, they are left their moment while there is room.
  EXPECT_EQ(book.opened(3, kStart + milliseconds(999)), Ids{});
  EXPECT_EQ(book.opened(4, kStart + seconds(1)), (Ids{1, 2}));
  // In the session, a connection is never pushed out.
  book.head_arrived(3, true);
  EXPECT_EQ(book.opened(5, kStart + seconds(2)), Ids{});
  EXPECT_EQ(book.opened(6, kStart + seconds(3)), Ids{4});
  EXPECT_EQ(book.outsiders(), 2u);
  // An outsider whose request was refused is still one, and quiet again.
  book.head_arrived(5, false);
  book.answered(5, kStart + seconds(3));
  EXPECT_EQ(book.opened(7, kStart + seconds(4)), Ids{5});
  // Ended connections count no more, and are not given again.
  book.closed(1);
  EXPECT_EQ(book.overdue(kStart + seconds(60)), (Ids{6, 7}));
  EXPECT_EQ(book.outsiders(), 0u);
}

// A crowd that comes and goes faster than the page's connection is read
// must not push it out: its head is waiting on the socket, or being served,
// or it is young while the server has room.
TEST(ConnectionBookTest, TheBusyStayAndTheYoungStayWhileTheServerHasRoom) {
  ConnectionBook book(kLimits);
  Ids waiting;
  const auto is_waiting = [&](ConnectionBook::Id id) {
    return std::find(waiting.begin(), waiting.end(), id) != waiting.end();
  };
  const core::MonotonicTime later = kStart + seconds(5);
  (void)book.opened(1, kStart, is_waiting);  // the page's, its head not yet read
  waiting = {1};
  (void)book.opened(2, kStart, is_waiting);  // a quiet one
  (void)book.opened(3, kStart, is_waiting);  // the head of a request being served
  book.head_arrived(3, false);
  EXPECT_EQ(book.opened(4, later, is_waiting), Ids{2});
  EXPECT_EQ(book.opened(5, later, is_waiting), Ids{});
  EXPECT_EQ(book.opened(6, later, is_waiting), Ids{});
  EXPECT_EQ(book.open(), 5u);
  // Crowded: each new one ends the oldest quiet outsider however young,
  // or the oldest of all when none is quiet.
  EXPECT_EQ(book.opened(7, later, is_waiting), Ids{4});
  EXPECT_EQ(book.opened(8, later, is_waiting), Ids{5});
  waiting = {1, 6, 7, 8, 9};
  EXPECT_EQ(book.opened(9, later, is_waiting), Ids{1});
  // Their moment over, the quiet ones go down to the cap.
  waiting.clear();
  EXPECT_EQ(book.opened(10, later + seconds(1), is_waiting), (Ids{6, 7, 8, 9}));
  EXPECT_EQ(book.outsiders(), 2u);
}

TEST(ConnectionBookTest, EveryHeadHasADeadlineAndARunningRequestNone) {
  ConnectionBook book(kLimits);
  (void)book.opened(1, kStart);               // silent: ends 3 s after it opened
  (void)book.opened(2, kStart + seconds(1));  // the page: in the session at once
  book.head_arrived(2, true);
  EXPECT_EQ(book.next_deadline(), kStart + seconds(3));
  EXPECT_EQ(book.overdue(kStart + seconds(2)), Ids{});
  EXPECT_EQ(book.overdue(kStart + seconds(3)), Ids{1});
  EXPECT_EQ(book.overdue(kStart + seconds(4)), Ids{});
  // A call that waits minutes for its command is left alone.
  EXPECT_EQ(book.next_deadline(), std::nullopt);
  EXPECT_EQ(book.overdue(kStart + seconds(300)), Ids{});
  // Once answered, its next head has the session's longer deadline.
  book.answered(2, kStart + seconds(300));
  EXPECT_EQ(book.next_deadline(), kStart + seconds(330));
  EXPECT_EQ(book.overdue(kStart + seconds(329)), Ids{});
  EXPECT_EQ(book.overdue(kStart + seconds(330)), Ids{2});
  book.closed(2);
  book.closed(1);
  book.answered(2, kStart);  // a late notice about a closed connection
  EXPECT_EQ(book.next_deadline(), std::nullopt);
}

}  // namespace
}  // namespace kiv::app
