#include "app/src/account/online_parts.h"

#include "app/src/online/trust.h"

#ifdef _WIN32
#include "app/src/online/win32/mutex_named_locks.h"
#include "app/src/online/win32/winhttp_web_client.h"
#else
#include "app/src/online/curl_web_client.h"
#include "app/src/online/flock_named_locks.h"
#endif

namespace kiv::app {

namespace {

std::unique_ptr<WebClient> platform_web_client(const Timeouts& timeouts) {
#ifdef _WIN32
  return std::make_unique<WinHttpWebClient>(builtin_trust_pem(), timeouts.connect_cap);
#else
  return std::make_unique<CurlWebClient>(std::string(builtin_trust_pem()), timeouts.connect_cap);
#endif
}

std::unique_ptr<NamedLocks> platform_locks(const core::EnvLookup& env, const std::filesystem::path& data_folder,
                                           const core::MonotonicClock& clock) {
#ifdef _WIN32
  (void)env;
  (void)clock;
  return std::make_unique<MutexNamedLocks>(data_folder);
#else
  return std::make_unique<FlockNamedLocks>(default_lock_folders(env), data_folder, clock);
#endif
}

}  // namespace

OnlineParts::OnlineParts(const core::EnvLookup& env, const std::filesystem::path& data_folder)
    : web(platform_web_client(timeouts)),
      locks(platform_locks(env, data_folder, monotonic_clock)),
      account(*web, wall_clock, timeouts, random, data_folder, env),
      broadcasts(*web, *locks, wall_clock, timeouts, data_folder, env) {}

void OnlineParts::lend_to(AppServices& services) {
  services.wall_clock = &wall_clock;
  services.account = &account;
  services.broadcasts = &broadcasts;
}

}  // namespace kiv::app
