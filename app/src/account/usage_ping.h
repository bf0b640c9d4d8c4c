// The daily usage ping: the installation id, the platform, this program's
// version and the words typed per day over the last month (from
// stats.json), posted to "/api/kiv/ping". Fire and forget: whatever comes
// back, or nothing, is dropped. Sent at every start of the settings window
// (its own thread), after every sign-in completion and by the report mode.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/src/account/random_source.h"
#include "app/src/online/timeouts.h"
#include "app/src/online/web_client.h"
#include "core/src/platform/clock.h"
#include "core/src/platform/user_folder.h"
#include "core/src/records/stats.h"

namespace kiv::app {

inline constexpr std::string_view kPingPath = "/api/kiv/ping";
inline constexpr int64_t kPingWindow = 2592000;  // 30 days

// The local calendar date, "%Y-%m-%d", of `now` minus 30 days. Days whose
// key is not below it in byte order are sent, so today and the 30 days
// before it, and any later key.
std::string ping_cutoff(std::chrono::system_clock::time_point now);

// {"days":{...},"installId":...,"os":"Windows","platform":"windows","version":...},
// compact, days sorted.
std::string usage_ping_body(const core::Stats& stats, std::string_view cutoff, std::string_view install_id);

// Blocks until the site answers or the ping's time-out passes. The bearer
// token goes along only when one is stored.
void send_usage_ping(WebClient& web, const core::WallClock& clock, const Timeouts& timeouts, const core::EnvLookup& env,
                     RandomSource& random, const std::filesystem::path& folder);

}  // namespace kiv::app
