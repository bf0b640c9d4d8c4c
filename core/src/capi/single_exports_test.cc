/*
 * Checks the C calls that need no handle: the layout and on-screen tables as JSON, the phonetic
 * and Bijoy conversions, and the candidate clearance. The JSON is parsed to check its structure
 * and searched as raw text where member order or number format matters. The tests share no state
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/src/capi/kiv.h"
#include "core/src/testing/capi_strings.h"

namespace kiv::core::capi {
namespace {

using testing::take;

TEST(CapiSingleCalls, LayoutsInTableOrderWithNullForMissingStates) {
  const auto layouts = nlohmann::json::parse(*take(kiv_layouts_json()));
  ASSERT_EQ(layouts.size(), 5u);
  EXPECT_EQ(layouts.front()["id"], "probhat");
  EXPECT_EQ(layouts.back()["id"], "bornona");
  bool saw_null = false;
  for (const auto& layout : layouts) {
    for (const auto& [name, states] : layout["keys"].items()) {
      // A state that a key lacks is still written, as null, so a reader finds four members for
      // every key.
      EXPECT_EQ(states.size(), 4u) << name;
      saw_null = saw_null || states["shiftAltGr"].is_null();
    }
  }
  EXPECT_TRUE(saw_null);
  const std::string text = *take(kiv_layouts_json());
  // The order of members shows only in the raw text, since parsing sorts them.
  EXPECT_EQ(text.rfind(R"([{"id":"probhat","name":)", 0), 0u);
}

TEST(CapiSingleCalls, OnscreenKeysNameOnlySpecialKeys) {
  const std::string text = *take(kiv_onscreen_json());
  // Parsing would make 1 and 1.0 compare equal, so the decimal form is looked for in the text
  // itself.
  EXPECT_NE(text.find(R"("width":1.0)"), std::string::npos);
  EXPECT_EQ(text.find(R"("width":1})"), std::string::npos);
  const auto pages = nlohmann::json::parse(text);
  ASSERT_EQ(pages.size(), 6u);
  EXPECT_EQ(pages.front()["id"], "consonants");
  size_t special = 0;
  for (const auto& page : pages) {
    for (const auto& row : page["rows"]) {
      for (const auto& key : row) {
        if (key.contains("key")) {
          ++special;
          EXPECT_TRUE(key["key"] == "tab" || key["key"] == "space" || key["key"] == "backspace" ||
                      key["key"] == "enter")
              << key;
        }
      }
    }
  }
  // Without this the test would also pass if no key had a "key" member, as the check in the loop
  // would never run.
  EXPECT_GT(special, 0u);
}

TEST(CapiSingleCalls, PhoneticAndBijoyConversions) {
  EXPECT_EQ(take(kiv_parse_phonetic("ami")), "আমি");
  EXPECT_EQ(take(kiv_parse_phonetic(nullptr)), "");
  // One bad byte empties the whole text; the valid "ami" before it is not kept.
  EXPECT_EQ(take(kiv_parse_phonetic("ami\xFF")), "");
  // Letters outside the case-sensitive set are folded; "O" is one of them.
  const std::string prepared = *take(kiv_prepare_phonetic("AmI"));
  EXPECT_EQ(prepared.size(), 3u);
  EXPECT_EQ(prepared[0], 'a');
  EXPECT_EQ(take(kiv_prepare_phonetic(nullptr)), "");
  EXPECT_EQ(take(kiv_unicode_to_bijoy(nullptr)), "");
  // ASCII letters pass through unchanged, while Bengali text must change.
  EXPECT_EQ(take(kiv_unicode_to_bijoy("abc")), "abc");
  EXPECT_NE(take(kiv_unicode_to_bijoy("আমি")), "আমি");
}

TEST(CapiSingleCalls, CandidateClearance) {
  const double inf = std::numeric_limits<double>::infinity();
  // 30 is the turning point: a fifth of it is exactly the least value of 6.
  for (double size : {std::nan(""), inf, -inf, -5.0, -0.0, 0.0, 30.0}) {
    EXPECT_EQ(kiv_candidate_clearance(size), 6.0) << size;
  }
  EXPECT_EQ(kiv_candidate_clearance(40.0), 8.0);
  kiv_string_free(nullptr);
}

}  // namespace
}  // namespace kiv::core::capi
