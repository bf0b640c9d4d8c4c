/*
 * Checks the insights calls through their C interface, so argument conversion, JSON reading and
 * report writing run together. Each returned string goes through take, which gives a C++ value to
 * compare. The report tests match fragments of the compact JSON, which ties them to its key order
 * as well as its values.
 */
#include <gtest/gtest.h>

#include "core/src/capi/kiv.h"
#include "core/src/testing/capi_strings.h"

namespace kiv::core::capi {
namespace {

using testing::take;

TEST(CapiInsights, InvalidInputGivesAnEmptyObject) {
  // "[]" and "{}" parse as JSON yet are turned down, since "entries" is required. The last input
  // shows that one bad entry rejects the whole input instead of being skipped.
  for (const char* input : {static_cast<const char*>(nullptr), "", "[]", "{}", R"({"daily":{}})",
                            R"({"entries":[]},)", "\xFF",
                            R"({"entries":[{"started":1,"ended":2,"appId":"a","appName":"b"}]})"}) {
    EXPECT_EQ(take(kiv_insights_json(input)), "{}") << (input ? input : "null");
  }
}

TEST(CapiInsights, EmptyEntriesGiveAFullReport) {
  const std::string report = *take(kiv_insights_json(R"({"entries":[]} )"));
  // Searching backwards from position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(report.rfind(R"({"apps":0,"bangla":0,"busiestHour":null,"categories":[)", 0), 0u)
      << report;
  EXPECT_NE(report.find(
                R"(],"currentStreak":0,"english":0,"longestStreak":0,"speedLevel":"Not enough typing yet","topWords":[],"uniqueWords":0,"wpm":0})"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find(R"({"category":"ai","entries":0,"title":"AI chats","words":0})"),
            std::string::npos);
}

TEST(CapiInsights, StreakCountsBackFromTheGivenDay) {
  // Three days in a row that end on "today" make both streaks 3.
  const char* input =
      R"({"entries":[],"daily":{"2024-03-01":5,"2024-03-02":7,"2024-03-03":1},"today":"2024-03-03"})";
  const std::string report = *take(kiv_insights_json(input));
  EXPECT_NE(report.find(R"("currentStreak":3)"), std::string::npos) << report;
  EXPECT_NE(report.find(R"("longestStreak":3)"), std::string::npos) << report;
  // A "today" that is no date counts from the real date, long after 2024.
  const std::string later = *take(kiv_insights_json(
      R"({"entries":[],"daily":{"2024-03-01":5,"2024-03-02":7},"today":"soon"})"));
  EXPECT_NE(later.find(R"("currentStreak":0)"), std::string::npos) << later;
}

TEST(CapiInsights, SmallAnswers) {
  EXPECT_EQ(take(kiv_insights_category(nullptr)), "other");
  EXPECT_EQ(take(kiv_insights_category("\xFF")), "other");
  EXPECT_EQ(take(kiv_insights_speed_level(0)), "Not enough typing yet");
  EXPECT_EQ(take(kiv_insights_speed_level(4294967295u)), "Lightning fast");
  EXPECT_EQ(take(kiv_insights_comparison(0)), "Your first words will show up here.");
  EXPECT_FALSE(take(kiv_insights_comparison(UINT64_MAX))->empty());
}

}  // namespace
}  // namespace kiv::core::capi
