#include "app/src/window/bridge_connections.h"

#include <gtest/gtest.h>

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
