// The insights family: the report of the insights screen and its three
// small answers. No state, any thread.
#include <string>

#include "core/src/base/json.h"
#include "core/src/capi/args.h"
#include "core/src/capi/c_string.h"
#include "core/src/capi/kiv.h"
#include "core/src/insights/app_category.h"
#include "core/src/insights/insights.h"
#include "core/src/platform/clock.h"

using kiv::core::capi::guarded;
using kiv::core::capi::text_arg;

extern "C" {

char* kiv_insights_json(const char* input_json) noexcept {
  return guarded("kiv_insights_json", [&] {
    // Null and text that is not UTF-8 arrive as the empty text, which fails to read just as broken
    // JSON does, so one check covers them all.
    auto input = kiv::core::read_insights_input(text_arg(input_json));
    if (!input) return kiv::core::borrowed_to_c_string("{}");
    // The clock's time is handed in with the input: a valid "today" in the input wins over it,
    // while one such as "soon" falls back to it.
    return kiv::core::into_c_string(
        kiv::core::write_insights_report(
            kiv::core::insights_report(*input, kiv::core::SystemWallClock().now())));
  });
}

// A null id reads as the empty text, whose category is "other", so it still gets a key and not
// null.
char* kiv_insights_category(const char* app_id) noexcept {
  return guarded("kiv_insights_category", [&] {
    return kiv::core::borrowed_to_c_string(
        kiv::core::app_category_key(kiv::core::app_category(text_arg(app_id))));
  });
}

char* kiv_insights_comparison(uint64_t words) noexcept {
  return guarded("kiv_insights_comparison",
                 [&] { return kiv::core::into_c_string(kiv::core::insights_comparison(words)); });
}

char* kiv_insights_speed_level(uint32_t wpm) noexcept {
  return guarded("kiv_insights_speed_level",
                 [&] { return kiv::core::borrowed_to_c_string(kiv::core::speed_level(wpm)); });
}

}  // extern "C"
