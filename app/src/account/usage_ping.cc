/*
 * Builds one report of recent word counts and posts it. send_usage_ping reads the stats, takes the
 * cutoff from the clock, adds the address, token and installation id, and lets usage_ping_body
 * write the JSON. Stats that are missing or cannot be read stay empty, so the ping still goes out,
 * with no days in it.
 */
#include "app/src/account/usage_ping.h"

#include <ctime>
#include <map>

#include "app/src/account/account_files.h"
#include "app/src/online/site.h"
#include "app/src/online/version.h"
#include "core/src/base/file_io.h"
#include "core/src/base/json.h"

namespace kiv::app {

namespace chr = std::chrono;

std::string ping_cutoff(chr::system_clock::time_point now) {
  const std::time_t then = chr::system_clock::to_time_t(now) - kPingWindow;
  std::tm local{};
#ifdef _WIN32
  // The two platforms take these arguments in opposite order; both fill the caller's own tm
  // instead of a shared static one.
  localtime_s(&local, &then);
#else
  localtime_r(&then, &local);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

std::string usage_ping_body(const core::Stats& stats, std::string_view cutoff, std::string_view install_id) {
  // The map puts the days in order; its keys only view the strings in stats, which must outlive
  // it.
  const std::map<std::string_view, uint64_t> days(stats.daily.begin(), stats.daily.end());
  core::json::Writer w;
  w.begin_object();
  w.key("days");
  w.begin_object();
  for (const auto& [date, words] : days) {
    // Dates written year first compare as text in calendar order: "2023-10-01" is below
    // "2023-10-16" and is left out.
    if (date < cutoff) continue;
    w.key(date);
    w.unsigned_integer(words);
  }
  w.end_object();
  w.key("installId");
  w.string(install_id);
  w.key("os");
  w.string("Windows");
  w.key("platform");
  w.string("windows");
  w.key("version");
  w.string(kOwnVersion);
  w.end_object();
  return w.take();
}

void send_usage_ping(WebClient& web, const core::WallClock& clock, const Timeouts& timeouts, const core::EnvLookup& env,
                     RandomSource& random, const std::filesystem::path& folder) {
  core::Stats stats;
  if (core::Result<std::string> text = core::read_text_file(folder / "stats.json", core::kMaxUserFileBytes)) {
    if (core::Result<core::Stats> read = core::read_stats_text(*text)) stats = std::move(read).value();
  }
  const std::string cutoff = ping_cutoff(clock.now());
  WebRequest request{.method = WebMethod::kPost, .address = site_address(env, kPingPath), .timeout = timeouts.ping};
  if (std::optional<std::string> token = read_account_token(folder)) request.authorization = "Bearer " + *token;
  request.content_type = "application/json";
  request.body = usage_ping_body(stats, cutoff, install_id(folder, random));
  (void)fetch(web, request);
}

}  // namespace kiv::app
