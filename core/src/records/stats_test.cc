/*
 * Checks that the statistics reader takes objects and arrays but refuses bad counts, and that the
 * writer gives one exact pretty text.
 */
#include "core/src/records/stats.h"

#include <gtest/gtest.h>

namespace kiv::core {
namespace {

TEST(StatsRecord, ReadsEveryFormAndRejectsBadCounts) {
  // A repeated date is only a map key, so it passes, while a repeated record key such as fixes is
  // refused below. The unknown x is skipped.
  auto full = read_stats_text(R"({"daily":{"2025-03-01":4,"2025-03-01":6},"x":1,"picks":2})");
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(full->daily.at("2025-03-01"), 6u);  // a date given twice keeps the later count
  EXPECT_EQ(full->fixes, 0u);
  EXPECT_EQ(full->picks, 2u);

  auto array = read_stats_text(R"([{"2025-01-02":1},3,4])");
  ASSERT_TRUE(array.ok());
  EXPECT_EQ(array->fixes, 3u);
  EXPECT_EQ(array->picks, 4u);

  for (const char* bad : {R"({"fixes":1,"fixes":2})", R"({"fixes":-1})", R"({"picks":1.5})",
                          R"({"daily":{"d":-3}})", R"({} x)", R"({"daily":null})"}) {
    EXPECT_FALSE(read_stats_text(bad).ok()) << bad;
  }
}

TEST(StatsRecord, WritesThePrettyFormInKeyOrder) {
  EXPECT_EQ(write_stats_text(Stats{}), "{\n  \"daily\": {},\n  \"fixes\": 0,\n  \"picks\": 0\n}");
  Stats stats;
  // One date only: the map has no fixed order, so two would make the expected text uncertain.
  stats.daily["2025-03-01"] = 12;
  stats.picks = 1;
  EXPECT_EQ(write_stats_text(stats),
            "{\n  \"daily\": {\n    \"2025-03-01\": 12\n  },\n  \"fixes\": 0,\n  \"picks\": 1\n}");
}

}  // namespace
}  // namespace kiv::core
