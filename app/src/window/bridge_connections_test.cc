#include "app/src/window/bridge_connections.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kiv::app {
namespace {

using std::chrono::seconds;
using Ids = std::vector<ConnectionBook::Id>;

const core::MonotonicTime kStart{seconds(100)};
constexpr ConnectionLimits kLimits{seconds(30), seconds(3), 2};

TEST(ConnectionBookTest, ANewConnectionBeyondTheCapEndsTheOldestOutsider) {
  ConnectionBook book(kLimits);
  EXPECT_EQ(book.opened(1, kStart), Ids{});
  EXPECT_EQ(book.opened(2, kStart), Ids{});
  EXPECT_EQ(book.opened(3, kStart), Ids{1});
  // In the session, a connection is never pushed out.
  book.head_arrived(2, true);
  EXPECT_EQ(book.opened(4, kStart), Ids{});
  EXPECT_EQ(book.opened(5, kStart), Ids{3});
  EXPECT_EQ(book.outsiders(), 2u);
  // An outsider whose request was refused is still one.
  book.head_arrived(4, false);
  book.answered(4, kStart);
  EXPECT_EQ(book.opened(6, kStart), Ids{4});
  // Ended connections count no more, and are not given again.
  book.closed(1);
  EXPECT_EQ(book.overdue(kStart + seconds(60)), (Ids{5, 6}));
  EXPECT_EQ(book.outsiders(), 0u);
}

// A crowd that comes and goes faster than the page's connection is read
// must not push it out: its head is waiting on the socket, or being served.
TEST(ConnectionBookTest, BeyondTheCapTheQuietGoFirst) {
  ConnectionBook book(kLimits);
  Ids waiting;
  const auto is_waiting = [&](ConnectionBook::Id id) { return std::find(waiting.begin(), waiting.end(), id) != waiting.end(); };
  (void)book.opened(1, kStart, is_waiting);  // the page's, its head not yet read
  waiting = {1};
  (void)book.opened(2, kStart, is_waiting);
  for (ConnectionBook::Id id = 3; id < 40; ++id) EXPECT_EQ(book.opened(id, kStart, is_waiting), Ids{id - 1});
  // Its head read, the request runs: still not quiet.
  waiting.clear();
  book.head_arrived(1, false);
  EXPECT_EQ(book.opened(40, kStart, is_waiting), Ids{39});
  // When every other outsider is busy too, the oldest goes after all.
  waiting = {40};
  EXPECT_EQ(book.opened(41, kStart, is_waiting), Ids{1});
  // Answered and silent, an outsider is quiet again.
  book.head_arrived(40, false);
  book.answered(40, kStart);
  waiting = {41};
  EXPECT_EQ(book.opened(42, kStart, is_waiting), Ids{40});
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
