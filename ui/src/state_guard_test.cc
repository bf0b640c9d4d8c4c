/*
 * Drives StateGuard through its states: empty, filled, borrowed for reading or writing, and
 * cleared. The tests lean on scope and on optional::reset to end a borrow, because only the
 * destructor of a Borrow gives it back. After a refusal they check that the value or the first
 * borrow is unharmed.
 */
#include "ui/src/state_guard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace kiv::ui {
namespace {

TEST(StateGuard, AnEmptyGuardRefusesUntilFilledOnce) {
  StateGuard<int> guard;
  EXPECT_TRUE(guard.empty());
  EXPECT_FALSE(guard.read());
  EXPECT_FALSE(guard.write());
  EXPECT_TRUE(guard.fill(4));
  // The second fill is refused and must leave the 4 in place.
  EXPECT_FALSE(guard.fill(5));
  auto first = guard.write();
  ASSERT_TRUE(first);
  EXPECT_EQ(**first, 4);
  EXPECT_FALSE(guard.write());
  first.reset();
  EXPECT_TRUE(guard.write());
}

// Which second borrow is given while a first one is out.
TEST(StateGuard, ReadersShareAndAWriterIsAlone) {
  enum Kind { kRead, kWrite };
  struct Case {
    Kind first, second;
    bool given;
  } cases[] = {
      {kRead, kRead, true},
      {kRead, kWrite, false},
      {kWrite, kRead, false},
      {kWrite, kWrite, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
    StateGuard<std::string> guard(std::in_place, "board");
    std::optional<StateGuard<std::string>::Reading> reading;
    std::optional<StateGuard<std::string>::Writing> writing;
    // The borrow is moved out of a temporary, whose destructor then gives nothing back, so exactly
    // one borrow stays out.
    if (c.first == kRead) reading.emplace(*guard.read());
    else writing.emplace(*guard.write());
    // The second borrow, if given, ends with this statement, so only the first is left for the
    // checks below.
    const bool given = c.second == kRead ? guard.read().has_value() : guard.write().has_value();
    EXPECT_EQ(given, c.given);
    // A refusal leaves the first borrow as it was, and the state whole.
    EXPECT_TRUE(guard.borrowed());
    EXPECT_EQ(reading ? **reading : **writing, "board");
    reading.reset();
    writing.reset();
    EXPECT_FALSE(guard.borrowed());
    EXPECT_TRUE(guard.write());
  }
}

TEST(StateGuard, AMovedBorrowIsGivenBackOnce) {
  StateGuard<int> guard(7);
  auto reading = guard.read();
  ASSERT_TRUE(reading);
  {
    StateGuard<int>::Reading moved = std::move(*reading);
    EXPECT_EQ(*moved, 7);
    // This destroys the moved-from borrow, which must not lower the reader count; the write is
    // still refused because of moved.
    reading.reset();
    EXPECT_FALSE(guard.write());
  }
  auto writing = guard.write();
  ASSERT_TRUE(writing);
  **writing = 8;
  writing.reset();
  EXPECT_EQ(**guard.read(), 8);
}

TEST(StateGuard, AClearedGuardRefusesEveryBorrow) {
  StateGuard<int> guard(1);
  {
    auto reading = guard.read();
    EXPECT_FALSE(guard.clear());
    EXPECT_FALSE(guard.empty());
  }
  EXPECT_TRUE(guard.clear());
  EXPECT_TRUE(guard.empty());
  EXPECT_FALSE(guard.read());
  EXPECT_FALSE(guard.write());
}

}  // namespace
}  // namespace kiv::ui
