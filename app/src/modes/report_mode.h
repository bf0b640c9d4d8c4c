// The weekly report mode ("--report", started from outside the system): the
// usage ping, then, when the user lets the keyboard share what it learned,
// the weekly learning report, posted without a token; only a success
// status records it in shared.json, so a report that failed goes again
// next time. Every failure is silent and the exit status is always 0.
//
// Main thread; each request blocks for at most its time-out.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "app/src/account/random_source.h"
#include "app/src/online/timeouts.h"
#include "app/src/online/web_client.h"
#include "core/src/platform/clock.h"
#include "core/src/platform/user_folder.h"

namespace kiv::core {
class Model;
}

namespace kiv::app {

inline constexpr std::string_view kLearnPath = "/api/kiv/learn";

struct ReportParts {
  WebClient& web;
  const core::WallClock& clock;
  const Timeouts& timeouts;
  core::EnvLookup env;  // KIV_SITE
  RandomSource& random;
  std::filesystem::path data_folder;
  // Opens the built-in language model, only once a report is to be built;
  // null when there is none.
  std::function<const core::Model*()> model;
};

// Whether a learning report was sent and recorded.
bool run_report_mode(const ReportParts& parts);

}  // namespace kiv::app
